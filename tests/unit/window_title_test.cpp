/* window_title_test.cpp - the title the window is to show: the program's
   running title from the open, its key-wait title once the PC's key
   service starts waiting, the frame rate only when QUORVEL_SHOW_FPS asks,
   and every change a new serial the window can see. */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "display/window.h"
#include "platform/pc.h"
#include "process/settings.h"
#include "test_support.h"

namespace {

/* Standard input at its end for the scope: a key wait ends at once. */
struct NoInput {
    // Reads from /dev/null report the end of input at once. The real input is copied to saved
    // before dup2 replaces it; descriptor 0 then keeps /dev/null open itself, so null can be
    // closed.
    NoInput() {
        saved = ::dup(STDIN_FILENO);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    ~NoInput() {
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
    }
    int saved = -1;
};

HostSettings headless() {
    HostSettings settings;
    settings.video = "headless";
    return settings;
}

/* The title as the window would take it after `seen`; "" when unchanged. */
std::string title_after(std::uint64_t* seen, bool* with_frame_rate = nullptr) {
    // window_take_title returns false while the title's serial is still the caller's. Otherwise
    // seen moves on to the new serial, so a title is returned once and then "" until the next
    // change; with_frame_rate is written only along with a new title.
    DisplayTitle t;
    if (!window_take_title(&t, *seen)) return "";
    *seen = t.serial;
    if (with_frame_rate) *with_frame_rate = t.with_frame_rate;
    return t.text;
}

TEST(WindowTitle, RunningThenKeyWaitAndEachChangeSeenOnce) {
    const struct {
        const char* running;
        const char* key_wait;
        const char* while_waiting;
    } cases[] = {
        {"Harnex \u2014 building the table", "Harnex \u2014 press a key to write FOG.TBL",
         "Harnex \u2014 press a key to write FOG.TBL"},
        {"Quorvel \u2014 move the mouse; right-click ends", nullptr, "Quorvel \u2014 move the mouse; right-click ends"},
    };
    for (const auto& c : cases) {
        reset_pc(headless());
        window_use_titles(c.running, c.key_wait);
        // Serial 0 stands for nothing taken yet, so the title set just above counts as new in each
        // round.
        std::uint64_t seen = 0;
        EXPECT_EQ(title_after(&seen), c.running);
        EXPECT_EQ(title_after(&seen), "") << "the same title taken twice";
        ASSERT_TRUE(pc_bios_set_video_mode(0x13));
        EXPECT_EQ(title_after(&seen), "") << "the open changed nothing";
        {
            NoInput no_keys;
            EXPECT_EQ(pc_dos_read_key_echo(), 0);
        }
        // With no key-wait title the wait makes no new serial, so "" is expected rather than the
        // running title again.
        EXPECT_EQ(title_after(&seen), c.key_wait ? c.while_waiting : "") << c.running;
        window_key_wait_begins();
        EXPECT_EQ(title_after(&seen), "") << "a second wait is no change";
        ASSERT_TRUE(pc_bios_set_video_mode(0x03));
    }
}

TEST(WindowTitle, TheFrameRateFollowsOnlyWhenAsked) {
    const struct {
        const char* value;   /* QUORVEL_SHOW_FPS; null: unset */
        bool accepted;
        bool with_frame_rate;
    } cases[] = {
        {nullptr, true, false}, {"", true, false},     {"0", true, false}, {"1", true, true},
        {"2", false, false},    {"yes", false, false}, {"1 ", false, false}, {"01", false, false},
    };
    // Only an exact "1" turns the rate on; unset, empty and "0" leave it off, and near misses such
    // as "1 " and "01" are refused rather than read as 1.
    for (const auto& c : cases) {
        std::string what = c.value ? std::string("QUORVEL_SHOW_FPS=\"") + c.value + "\"" : "unset";
        if (c.value)
            setenv("QUORVEL_SHOW_FPS", c.value, 1);
        else
            unsetenv("QUORVEL_SHOW_FPS");
        HostSettings settings;
        int status = 0;
        const char* const names[] = {"headless", nullptr};
        testing::internal::CaptureStderr();
        bool accepted = host_settings_from_environment(&settings, &status, names);
        std::string said = testing::internal::GetCapturedStderr();
        // Unset before the first check, so a failing one cannot leave the variable to later tests.
        // The settings already hold what was read, and reset_pc receives them below.
        unsetenv("QUORVEL_SHOW_FPS");
        EXPECT_EQ(accepted, c.accepted) << what;
        // A refused value must set status 2 and be named in the message; the round ends there,
        // with no title to try.
        if (!accepted) {
            EXPECT_EQ(status, 2) << what;
            EXPECT_NE(said.find(std::string(": QUORVEL_SHOW_FPS=") + c.value + " is not 0 or 1"), std::string::npos)
                << said;
            continue;
        }
        EXPECT_EQ(said, "") << what;
        EXPECT_EQ(settings.show_frame_rate, c.with_frame_rate) << what;
        settings.video = "headless";
        reset_pc(settings);
        window_use_titles("Quorvel", nullptr);
        ASSERT_TRUE(pc_bios_set_video_mode(0x13));
        std::uint64_t seen = 0;
        // Starts as the opposite of the expected value, so a title taken without setting it fails.
        bool with_frame_rate = !c.with_frame_rate;
        EXPECT_EQ(title_after(&seen, &with_frame_rate), "Quorvel") << what;
        EXPECT_EQ(with_frame_rate, c.with_frame_rate) << what;
        ASSERT_TRUE(pc_bios_set_video_mode(0x03));
    }
}

}  // namespace
