/* display_publish_test.cpp - the frame the program hands its display: what
   is published when, and that a taker sees display memory and the DAC of
   one moment together. */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "display/display_publish.h"
#include "machine/mode13.h"
#include "platform/pc.h"
#include "test_support.h"

namespace {

class Publication : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pc();
        /* A refresh interval no test step outlasts, so only `force` publishes early. */
        display_set_refresh_rate(1);
    }
    void TearDown() override {
        display_set_refresh_rate(0);
        reset_pc();
    }
    std::unique_ptr<DisplayFrame> frame = std::make_unique<DisplayFrame>();
};

TEST_F(Publication, PublishesOnlyWhatChangedAndOnlyWhenDue) {
    EXPECT_FALSE(display_take_frame(frame.get(), 0)) << "nothing is published before the first service point";

    pc_display_memory[5] = 7;
    set_dac_entry(7, 63, 32, 1);
    display_publish(true);
    ASSERT_TRUE(display_take_frame(frame.get(), 0));
    std::uint64_t first = frame->serial;
    EXPECT_NE(first, 0u);
    EXPECT_EQ(frame->pixels[5], 7);
    EXPECT_EQ(frame->dac[7][0], 63);
    EXPECT_EQ(frame->dac[7][1], 32);
    EXPECT_EQ(frame->dac[7][2], 1);
    EXPECT_FALSE(display_take_frame(frame.get(), first)) << "a frame already taken is not taken again";

    display_publish(true);
    EXPECT_FALSE(display_take_frame(frame.get(), first)) << "an unchanged display is not published again";

    pc_display_memory[6] = 9;
    display_publish(false);
    EXPECT_FALSE(display_take_frame(frame.get(), first)) << "published twice within one refresh";

    display_publish(true);
    ASSERT_TRUE(display_take_frame(frame.get(), first));
    EXPECT_EQ(frame->pixels[6], 9);
    std::uint64_t second = frame->serial;

    set_dac_entry(200, 1, 2, 3);   /* the DAC alone */
    display_publish(true);
    ASSERT_TRUE(display_take_frame(frame.get(), second));
    EXPECT_EQ(frame->dac[200][2], 3);
}

TEST_F(Publication, DueAfterOneRefresh) {
    display_set_refresh_rate(1000);
    display_publish(true);
    ASSERT_TRUE(display_take_frame(frame.get(), 0));
    std::uint64_t seen = frame->serial;
    pc_display_memory[0] = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    display_publish(false);
    EXPECT_TRUE(display_take_frame(frame.get(), seen));
}

/* A taker on another thread always sees a frame whose pixels and DAC were
   published together: every pixel and DAC entry 1 carry the same count. */
TEST_F(Publication, TakerSeesWholeFramesOnly) {
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, taken{0};
    /* Whatever an earlier test left published is not this test's. */
    std::uint64_t before = display_take_frame(frame.get(), 0) ? frame->serial : 0;
    std::thread taker([&] {
        auto seen_frame = std::make_unique<DisplayFrame>();
        std::uint64_t seen = before;
        while (!done) {
            if (!display_take_frame(seen_frame.get(), seen)) continue;
            seen = seen_frame->serial;
            ++taken;
            std::uint8_t count = seen_frame->pixels[0];
            if (seen_frame->dac[1][0] != (count & 0x3F) || seen_frame->pixels[mode13_pixels - 1] != count) ++torn;
        }
    });
    for (int i = 1; i <= 300; ++i) {
        std::memset(pc_display_memory, i & 0xFF, mode13_pixels);
        set_dac_entry(1, i & 0x3F, 0, 0);
        display_publish(true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    taker.join();
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
