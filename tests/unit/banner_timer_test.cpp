/* banner_timer_test.cpp - the build banner and the two clock marks. */
#include <gtest/gtest.h>

#include <string>

#include "platform/pc.h"
#include "toolkit/toolkit.h"

namespace {

TEST(Banner, NamesTheCompilerThatBuiltItAndTheBuildMoment) {
    testing::internal::CaptureStdout();
    print_build_banner();
    std::string out = testing::internal::GetCapturedStdout();
#if defined(__clang__)
    // Clang also defines __GNUC__, so __clang__ has to be tested first; the trailing full stop
    // keeps 1 from matching the start of 10.
    std::string version = std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + ".";
#else
    std::string version = std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + ".";
#endif
    // With a start position of 0, rfind can match only at the very beginning, so this checks a
    // prefix.
    ASSERT_EQ(out.rfind("\n", 0), 0u) << out;
    std::string::size_type second = out.find("\nLast compiled ");
    // Stops here on npos, since the substr below would throw on a position counted back from it.
    ASSERT_NE(second, std::string::npos) << out;
    /* The first line ends with the real version and a full stop, no line end. */
    EXPECT_EQ(out.substr(second - version.size(), version.size()), version) << out;
    EXPECT_EQ(out.find("10.60"), std::string::npos);
    // The comparison ends at the space after the date, leaving whatever follows unchecked.
    std::string last = std::string("\nLast compiled ") + __DATE__ + " ";
    EXPECT_EQ(out.compare(second, last.size(), last), 0) << out;
    EXPECT_EQ(out.back(), '\n');
}

TEST(Timer, MarksRecordTheClockAndResetTheCount) {
    // Starts from a nonzero count so that the reset to 0 shows.
    toolkit_state.timer_count = 77;
    // The two outer readings bracket the marks; equal values pass, as the clock may not advance
    // between calls.
    std::int32_t before = pc_clock();
    timer_start();
    timer_stop();
    std::int32_t after = pc_clock();
    EXPECT_EQ(toolkit_state.timer_count, 0);
    EXPECT_GE(toolkit_state.timer_start_clock, before);
    EXPECT_LE(toolkit_state.timer_stop_clock, after);
    EXPECT_LE(toolkit_state.timer_start_clock, toolkit_state.timer_stop_clock);
}

}  // namespace
