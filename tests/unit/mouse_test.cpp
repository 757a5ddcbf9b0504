/* mouse_test.cpp - the mouse wrappers' registers and the emulated driver. */
#include <gtest/gtest.h>

#include "mouse/mouse.h"
#include "platform/mouse_host.h"
#include "platform/pc.h"
#include "platform/pc_trace.h"
#include "test_support.h"

namespace {

// Runs the mouse wrappers against the emulated driver and checks both the values they hand back
// and the registers they send. Where registers matter, a test starts a trace, calls the wrappers
// and passes the stopped trace to driver_calls. The wrappers scale x by the global
// mouse_x_divisor, which the fixture sets to 0, so tests that expect scaled columns call
// mouse_reset first.
struct Call {
    std::uint16_t ax, cx, dx;
};

// Keeps the interrupt 0x33 events in the order they were made, so calls[0] is the earliest. The
// casts cut each 32-bit register to its low 16 bits.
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
    // The divisor is still 0 here. The test leaves x unchecked and asks just that the call returns
    // with y and the buttons filled in.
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
    // Setting sends function 4 with 160 * 2 = 320, and reading uses function 3 and halves 320 back
    // to 160. The vertical value passes through unscaled.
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
        // A script of one step fixes what the driver reports for this row. Odd positions round
        // down: 639 / 2 gives 319 and 1 / 2 gives 0.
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
    // 32768 * 2 is 65536, one more than 16 bits can hold, so cx is 0.
    mouse_set_position(32768, 0);
    std::vector<Call> calls = driver_calls(pc_trace_stop());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].cx, 0);
}

TEST_F(Mouse, DriverClampsToItsRangesAndResetRestoresThem) {
    std::uint16_t word = 0;
    mouse_reset(&word);
    mouse_set_window(10, 20, 100, 50);   /* driver 20..200 x 20..50 */
    // In driver units this asks for 600, 150, which the window holds to its far corner at 200, 50.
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
    // 319 * 2 = 638 gets through only because the reset widened the ranges again; under the old
    // window it would stop at 200.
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
    // The script's 100 / 2 is also 50, so y tells the two sources apart: 10 comes from the script,
    // 60 would be the position just set.
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 10);
    mouse_set_position(70, 80);   /* a lone mask keeps where function 4 put it */
    mouse_read(&x, &y, &b);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(b, 1);
    // The first pass takes the third step, and the other two find the script used up and get that
    // step again.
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
    // The script holds the left button, mask 1, but the quit request replaces it with 2. The
    // position still comes from the script: 10 / 2 = 5.
    EXPECT_EQ(b, 2);
    EXPECT_EQ(x, 5);
}

}  // namespace
