/* mouse_script_test.cpp - the QUORVEL_MOUSE file: what is read, what is refused.

   Good scripts as a table of text and the steps they give; bad ones as a
   table of text, the line that must be named and a word of the reason; and
   the file loader on files that are bad in other ways (binary, missing, not
   a regular file), whose message must name the file. */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/mouse_script.h"
#include "test_support.h"

namespace {

// Feeds mouse scripts to the parser as text in memory, then to the loader as files on disk. Each
// table row becomes a test of its own: a good row is compared step by step with what the parser
// stored, a bad row with the line number and message it gave. The loader test works through
// refused files one after another with the same vector and message, and ends with a good file to
// show that the refusals left nothing behind.
struct Step {
    int x, y, buttons;   /* x < 0: no position */
};

struct GoodScript {
    const char* name;
    std::string text;
    std::vector<Step> steps;
};

class GoodMouseScript : public ::testing::TestWithParam<GoodScript> {};

TEST_P(GoodMouseScript, GivesItsSteps) {
    const GoodScript& c = GetParam();
    std::vector<MouseScriptStep> steps{{true, 1, 1, 1}};   /* must be replaced, not appended to */
    int line = -1;
    std::string error;
    ASSERT_TRUE(parse_mouse_script(c.text.data(), c.text.size(), &steps, &line, &error)) << error;
    // The sizes must agree before the loop runs, because it indexes both vectors by the same i.
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A negative x in the table stands for a step with a mask alone. The row {-1, -1, 2} asks
        // for has_position false and buttons 2, and leaves the step's x and y unchecked.
        EXPECT_EQ(steps[i].has_position, c.steps[i].x >= 0) << "step " << i;
        if (c.steps[i].x >= 0) {
            EXPECT_EQ(steps[i].x, c.steps[i].x) << "step " << i;
            EXPECT_EQ(steps[i].y, c.steps[i].y) << "step " << i;
        }
        EXPECT_EQ(steps[i].buttons, c.steps[i].buttons) << "step " << i;
    }
}

// The last argument turns each row's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scripts, GoodMouseScript,
    ::testing::Values(
        GoodScript{"empty", "", {}},
        GoodScript{"position_and_lone_mask", "320 100 0\n2\n", {{320, 100, 0}, {-1, -1, 2}}},
        GoodScript{"comments_blanks_no_final_newline", "# light\n\n \t \n  # indented\n5 6 7", {{5, 6, 7}}},
        GoodScript{"tabs_and_crlf", "1\t2\t3\r\n\r\n4\r\n", {{1, 2, 3}, {-1, -1, 4}}},
        GoodScript{"comment_then_blank_crlf_lines", "# light moves\n\n  \r\n639 199 7\r\n", {{639, 199, 7}}},
        GoodScript{"the_limits", "0 0 0\n639 199 7\n", {{0, 0, 0}, {639, 199, 7}}},
        GoodScript{"leading_zeros", "0000000000000639 000199 0007\n", {{639, 199, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines count from 1, and blank and comment lines count too: in "0 0 0\n\n# c\n 9 9 9 9\n" the bad
// line is 4.
struct BadScript {
    const char* name;
    std::string text;
    int line;
    const char* reason;   /* a piece of the message */
};

class BadMouseScript : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadMouseScript, NamesTheLineAndTheReason) {
    const BadScript& c = GetParam();
    std::vector<MouseScriptStep> steps;
    int line = -1;
    std::string error;
    ASSERT_FALSE(parse_mouse_script(c.text.data(), c.text.size(), &steps, &line, &error));
    // The line starts at -1, so a refusal that does not set it fails here.
    EXPECT_EQ(line, c.line);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// Texts holding a NUL are built with an explicit length, since a plain literal would end at the
// first NUL: "1 2 3\n\0" is 7 bytes. "\x7f" stands apart from "ELF" because a hex escape would
// take the E as another digit. The huge mask 18446744073709551618 is 2^64 + 2, so arithmetic that
// wrapped at 64 bits would turn it into the valid mask 2.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BadMouseScript,
    ::testing::Values(
        BadScript{"two_fields", "1 2 0\n1 2\n", 2, "two fields"},
        BadScript{"two_fields_last", "1 2 0\n3 4\n", 2, "two fields"},
        BadScript{"four_fields_with_newline", "1 2 3 4\n", 1, "too many"},
        BadScript{"four_fields", "1 2 3 4", 1, "too many"},
        BadScript{"x_past_639", "640 0 0", 1, "outside"},
        BadScript{"y_past_199", "0 200 0", 1, "outside"},
        BadScript{"x_past_639_after_a_comment", "# c\n640 0 0\n", 2, "outside"},
        BadScript{"lone_mask_past_7", "8\n", 1, "mask"},
        BadScript{"mask_past_7", "0 0 0\n8\n", 2, "mask"},
        /* Far past any integer type: must be refused, not wrap around. */
        BadScript{"huge_number", "0 0 0\n\n123456789012345678901234567890 0 0\n", 3, "too large"},
        BadScript{"huge_mask", "18446744073709551618", 1, "too large"},
        BadScript{"huge_mask_after_a_position", "1 1 99999999999999999999\n", 1, "too large"},
        BadScript{"letter_field", "1 2 x\n", 1, "'x'"},
        BadScript{"letter_glued_to_x", "12a 3 0\n", 1, "followed by"},
        BadScript{"letter_after_digits", "12x 0 0", 1, "followed by"},
        BadScript{"negative", "-1 0 0", 1, "'-'"},
        BadScript{"negative_with_newline", "-1 0 0\n", 1, "'-'"},
        BadScript{"comment_after_fields", "1 2 3 # note", 1, "'#'"},
        BadScript{"binary_file", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n", 11), 1, "byte 0x7F"},
        BadScript{"nul_byte", std::string("1 2 3\n\0", 7), 2, "byte 0x00"},
        BadScript{"vertical_tab_is_no_blank", "\v1 2 3", 1, "byte 0x0B"},
        BadScript{"after_blank_and_comment_lines", "0 0 0\n\n# c\n 9 9 9 9\n", 4, "too many"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MouseScriptFile, MessagesNameTheFileAndLine) {
    TempFolder dir;
    std::vector<MouseScriptStep> steps;
    std::string message;

    write_bytes(dir.file("bad.txt"), {'1', ' ', '2', ' ', '0', '\n', 0xC3, 0x28, '\n'});
    ASSERT_FALSE(load_mouse_script(dir.file("bad.txt"), &steps, &message));
    // Searching backwards from position 0 can match only at the very start, so the result 0 means
    // that the message begins with the path and the line.
    EXPECT_EQ(message.rfind(dir.file("bad.txt") + ": line 2: ", 0), 0u) << message;
    write_bytes(dir.file("nul.txt"), {'1', ' ', '2', ' ', '0', '\n', 0x00, 0xFF, '\n'});
    ASSERT_FALSE(load_mouse_script(dir.file("nul.txt"), &steps, &message));
    EXPECT_EQ(message.rfind(dir.file("nul.txt") + ": line 2: ", 0), 0u) << message;

    // A file that cannot be opened has no line to name, so just the path and a colon must lead the
    // message.
    ASSERT_FALSE(load_mouse_script(dir.file("missing.txt"), &steps, &message));
    EXPECT_EQ(message.rfind(dir.file("missing.txt") + ": ", 0), 0u) << message;

    ::mkdir(dir.file("folder").c_str(), 0755);
    ASSERT_FALSE(load_mouse_script(dir.file("folder"), &steps, &message));
    EXPECT_NE(message.find(dir.file("folder")), std::string::npos) << message;

    /* A FIFO without a writer and a device: refused at once, never read. */
    ::mkfifo(dir.file("fifo").c_str(), 0644);
    // An ordinary open for reading would wait here until a writer came, and /dev/zero never
    // reaches an end, so a loader that tried either would hang the test instead of failing it.
    ASSERT_FALSE(load_mouse_script(dir.file("fifo"), &steps, &message));
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    ASSERT_FALSE(load_mouse_script("/dev/zero", &steps, &message));
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;

    write_bytes(dir.file("good.txt"), {'7', '\n'});
    ASSERT_TRUE(load_mouse_script(dir.file("good.txt"), &steps, &message)) << message;
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].buttons, 7);
}

}  // namespace
