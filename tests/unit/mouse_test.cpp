/* mouse_test.cpp - the mouse wrappers' registers and the emulated driver. */
#include <gtest/gtest.h>

#include "mouse/mouse.h"
#include "platform/mouse_driver.h"
#include "platform/pc_trace.h"
#include <cstring>

#include "test_support.h"

namespace {

struct Call {
    std::uint16_t ax, cx, dx;
};

std::vector<Call> driver_calls(const std::vector<PcTraceEvent>& trace) {
    std::vector<Call> out;
    for (const PcTraceEvent& e : trace)
        if (e.kind == PcTraceEvent::interrupt && e.number == 0x33)
            out.push_back({static_cast<std::uint16_t>(e.in.eax), static_cast<std::uint16_t>(e.in.ecx),
                           static_cast<std::uint16_t>(e.in.edx)});
    return out;
}

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pc();
        mouse_x_divisor = 0;
    }
};

TEST_F(Mouse, ReadBeforeAnyResetDoesNotDivideByZero) {
    std::uint16_t x = 1, y = 1, b = 1;
    mouse_read(&x, &y, &b);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(b, 0);
}

TEST_F(Mouse, ResetReturnsButtonsAndSetsTheDivisorEveryTime) {
    std::uint16_t word = 0;
    EXPECT_EQ(mouse_reset(&word), mouse_driver_buttons);
    EXPECT_EQ(mouse_x_divisor, 2);
    EXPECT_EQ(mouse_reset(&word), mouse_driver_buttons);
    EXPECT_EQ(mouse_x_divisor, 2);
}

TEST_F(Mouse, SetPositionSendsDriverUnitsAndReadComesBackInColumns) {
    std::uint16_t word = 0;
    mouse_reset(&word);
    pc_trace_start();
    mouse_set_position(160, 100);
    std::uint16_t x = 0, y = 0, b = 9;
    mouse_read(&x, &y, &b);
    std::vector<Call> calls = driver_calls(pc_trace_stop());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ax, 4);
    EXPECT_EQ(calls[0].cx, 320);
    EXPECT_EQ(calls[0].dx, 100);
    EXPECT_EQ(calls[1].ax, 3);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(b, 0);
}

TEST_F(Mouse, HorizontalConversionTable) {
    std::uint16_t word = 0;
    mouse_reset(&word);
    struct Row {
        std::uint16_t driver_x;
        std::uint16_t column;
    } rows[] = {{639, 319}, {1, 0}, {0, 0}, {2, 1}, {321, 160}};
    for (const Row& r : rows) {
        mouse_driver_use_script({{true, r.driver_x, 50, 3}});
        std::uint16_t x = 0, y = 0, b = 0;
        mouse_read(&x, &y, &b);
        EXPECT_EQ(x, r.column) << r.driver_x;
        EXPECT_EQ(y, 50);
        EXPECT_EQ(b, 3);
    }
}

TEST_F(Mouse, WindowSendsDoubledHorizontalLimits) {
    std::uint16_t word = 0;
    mouse_reset(&word);
    pc_trace_start();
    mouse_set_window(0, 0, 319, 199);
    std::vector<Call> calls = driver_calls(pc_trace_stop());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ax, 7);
    EXPECT_EQ(calls[0].cx, 0);
    EXPECT_EQ(calls[0].dx, 638);
    EXPECT_EQ(calls[1].ax, 8);
    EXPECT_EQ(calls[1].cx, 0);
    EXPECT_EQ(calls[1].dx, 199);
}

TEST_F(Mouse, ProductsWrapAtSixteenBits) {
    std::uint16_t word = 0;
    mouse_reset(&word);
    pc_trace_start();
    mouse_set_position(32768, 0);
    std::vector<Call> calls = driver_calls(pc_trace_stop());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].cx, 0);
}

TEST_F(Mouse, DriverClampsToItsRangesAndResetRestoresThem) {
    std::uint16_t word = 0;
    mouse_reset(&word);
    mouse_set_window(10, 20, 100, 50);   /* driver 20..200 x 20..50 */
    mouse_set_position(300, 150);
    int x = 0, y = 0;
    mouse_driver_position(&x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50);
    mouse_set_position(0, 0);
    mouse_driver_position(&x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
    mouse_reset(&word);
    mouse_driver_position(&x, &y);
    EXPECT_EQ(x, 320);   /* centred */
    EXPECT_EQ(y, 100);
    mouse_set_position(319, 199);
    mouse_driver_position(&x, &y);
    EXPECT_EQ(x, 638);
    EXPECT_EQ(y, 199);
}

TEST_F(Mouse, ScriptStepsOnePerReadThenTheLastRepeats) {
    std::uint16_t word = 0;
    mouse_reset(&word);
    mouse_driver_use_script({{true, 100, 10, 0}, {false, 0, 0, 1}, {true, 639, 199, 3}});
    mouse_set_position(50, 60);
    std::uint16_t x, y, b;
    mouse_read(&x, &y, &b);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 10);
    mouse_set_position(70, 80);   /* a lone mask keeps where function 4 put it */
    mouse_read(&x, &y, &b);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(b, 1);
    for (int i = 0; i < 3; ++i) {
        mouse_read(&x, &y, &b);
        EXPECT_EQ(x, 319);
        EXPECT_EQ(y, 199);
        EXPECT_EQ(b, 3);
    }
}

TEST_F(Mouse, QuitRequestReadsAsTheRightButtonAlone) {
    std::uint16_t word = 0;
    mouse_reset(&word);
    mouse_driver_use_script({{true, 10, 10, 1}});
    quit_request(QuitReason::signal);
    std::uint16_t x, y, b;
    mouse_read(&x, &y, &b);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(x, 5);
}

struct ScriptCase {
    const char* name;
    const char* text;
    bool ok;
    int error_line;
};

class MouseScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(MouseScript, ParsesOrNamesTheLine) {
    const ScriptCase& c = GetParam();
    std::vector<MouseScriptStep> steps;
    int line = 0;
    std::string error;
    bool ok = parse_mouse_script(c.text, std::strlen(c.text), &steps, &line, &error);
    EXPECT_EQ(ok, c.ok) << error;
    if (!c.ok) {
        EXPECT_EQ(line, c.error_line);
        EXPECT_FALSE(error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MouseScript,
    ::testing::Values(ScriptCase{"full_and_lone", "320 100 0\n2\n", true, 0},
                      ScriptCase{"comments_blank_crlf", "# light moves\n\n  \r\n639 199 7\r\n", true, 0},
                      ScriptCase{"two_fields", "1 2 0\n3 4\n", false, 2},
                      ScriptCase{"four_fields", "1 2 3 4\n", false, 1},
                      ScriptCase{"x_too_big", "# c\n640 0 0\n", false, 2},
                      ScriptCase{"y_too_big", "0 200 0\n", false, 1},
                      ScriptCase{"mask_too_big", "8\n", false, 1},
                      ScriptCase{"huge", "1 1 99999999999999999999\n", false, 1},
                      ScriptCase{"negative", "-1 0 0\n", false, 1},
                      ScriptCase{"letters", "1 2 x\n", false, 1},
                      ScriptCase{"glued", "12a 3 0\n", false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MouseScriptFile, MessageNamesTheFileAndLine) {
    TempFolder dir;
    write_bytes(dir.file("m.txt"), {'1', ' ', '2', ' ', '0', '\n', 0x00, 0xFF, '\n'});
    std::vector<MouseScriptStep> steps;
    std::string message;
    EXPECT_FALSE(load_mouse_script(dir.file("m.txt"), &steps, &message));
    EXPECT_NE(message.find(dir.file("m.txt") + ": line 2"), std::string::npos) << message;
    EXPECT_FALSE(load_mouse_script(dir.file("none.txt"), &steps, &message));
    EXPECT_NE(message.find("none.txt"), std::string::npos);
}

}  // namespace
