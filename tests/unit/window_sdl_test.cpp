/* window_sdl_test.cpp - the real window backend on SDL's display-less
   driver, which saves every presented frame as a BMP file: what the window
   shows is display memory through the DAC at 4:3, a DAC change alone is
   shown, and quit requests end a key wait the right way. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "display/display_module.h"
#include "machine/host_key.h"
#include "machine/pointer.h"
#include "platform/host_events.h"
#include "machine/mode13.h"
#include "platform/pc.h"
#include "display/window.h"
#include "test_support.h"

namespace {

struct Bmp {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;   /* top row first */
    bool ok = false;
};

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

/* Uncompressed 24-bit or 32-bit BMP (32-bit with or without channel masks). */
Bmp read_bmp(const std::string& path) {
    Bmp out;
    std::vector<std::uint8_t> b = read_bytes(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return out;
    std::uint32_t offset = le(b, 10, 4);
    int w = static_cast<std::int32_t>(le(b, 18, 4));
    int h = static_cast<std::int32_t>(le(b, 22, 4));
    int bpp = static_cast<int>(le(b, 28, 2));
    std::uint32_t compression = le(b, 30, 4);
    bool top_down = h < 0;
    if (top_down) h = -h;
    if ((bpp != 24 && bpp != 32) || (compression != 0 && compression != 3) || w <= 0 || h <= 0) return out;
    std::uint32_t masks[3] = {0xFF0000u, 0xFF00u, 0xFFu};
    if (compression == 3)
        for (int c = 0; c < 3; ++c) masks[c] = le(b, 54 + 4 * c, 4);
    std::size_t row_bytes = ((static_cast<std::size_t>(w) * bpp / 8) + 3) / 4 * 4;
    if (b.size() < offset + row_bytes * h) return out;
    out.width = w;
    out.height = h;
    out.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        std::size_t row = offset + row_bytes * static_cast<std::size_t>(top_down ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t pixel = le(b, row + static_cast<std::size_t>(x) * bpp / 8, bpp / 8);
            for (int c = 0; c < 3; ++c) {
                std::uint32_t m = masks[c];
                int shift = 0;
                while (m && !(m & 1)) {
                    m >>= 1;
                    ++shift;
                }
                out.rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
                    static_cast<std::uint8_t>((pixel & masks[c]) >> shift);
            }
        }
    }
    out.ok = true;
    return out;
}

/* The newest frame the driver saved in the current folder. */
std::string newest_frame() {
    std::string newest;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        if (name.rfind("SDL_window", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".bmp" &&
            name > newest)
            newest = name;
    }
    return newest;
}

struct Rgb {
    int r, g, b;
};

bool near(const Bmp& bmp, int x, int y, Rgb want) {
    const std::uint8_t* p = &bmp.rgb[(static_cast<std::size_t>(y) * bmp.width + x) * 3];
    return std::abs(p[0] - want.r) <= 1 && std::abs(p[1] - want.g) <= 1 && std::abs(p[2] - want.b) <= 1;
}

/* Waits until the newest saved frame shows `want` at every given window
   pixel; returns that frame (ok false if it never came).  Meanwhile the
   program keeps reaching host service points, as a drawing program does. */
Bmp wait_for_frame(const std::vector<std::pair<std::pair<int, int>, Rgb>>& want) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Bmp last;
    while (std::chrono::steady_clock::now() < deadline) {
        pc_display_memory_written();
        std::string name = newest_frame();
        if (!name.empty()) {
            Bmp bmp = read_bmp(name);
            if (bmp.ok) {
                last = bmp;
                bool all = true;
                for (const auto& [at, colour] : want)
                    all = all && at.first < bmp.width && at.second < bmp.height &&
                          near(bmp, at.first, at.second, colour);
                if (all) return bmp;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    last.ok = false;
    return last;
}

class DummyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);
        HostSettings settings;
        settings.video = "window";
        settings.scale = 1;
        reset_pc(settings);
    }
    void TearDown() override {
        reset_pc();   /* closes the window */
        std::filesystem::current_path(previous);
        unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
        unsetenv("SDL_VIDEODRIVER");
    }
    TempFolder folder;
    std::filesystem::path previous;
};

TEST_F(DummyWindow, ShowsDisplayMemoryThroughTheDacAtFourToThree) {
    pc_bios_set_video_mode(0x13);
    ASSERT_TRUE(window_is_open());
    /* 6-bit components shown as (v << 2) | (v >> 4): 63 -> 255, 32 -> 130,
       21 -> 85, 42 -> 170, 1 -> 4. */
    set_dac_entry(1, 63, 0, 0);
    set_dac_entry(2, 0, 63, 32);
    set_dac_entry(3, 21, 42, 1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < mode13_width; ++x)
            pc_display_memory[y * mode13_width + x] = static_cast<std::uint8_t>(x < 160 ? 1 : 2);
    /* A 20 x 50 block at the bottom right: 50 rows are 60 window rows. */
    for (int y = 150; y < 200; ++y)
        for (int x = 300; x < mode13_width; ++x) pc_display_memory[y * mode13_width + x] = 3;

    const Rgb red{255, 0, 0}, green{0, 255, 130}, block{85, 170, 4};
    Bmp shown = wait_for_frame({{{80, 120}, red}, {{240, 120}, green}, {{310, 200}, block}});
    ASSERT_TRUE(shown.ok) << "no frame with the expected colours was presented";
    EXPECT_EQ(shown.width, 320);
    EXPECT_EQ(shown.height, 240);   /* mode13_width x 200 drawn as 320 x 240 */
    /* The block spans window rows 180..239 (200 rows stretched by 1.2):
       well inside it is the block, well above it the green band. */
    EXPECT_TRUE(near(shown, 310, 184, block));
    EXPECT_TRUE(near(shown, 310, 239, block));
    EXPECT_TRUE(near(shown, 310, 175, green));
    EXPECT_TRUE(near(shown, 295, 220, green));
    EXPECT_TRUE(near(shown, 0, 0, red));
    EXPECT_TRUE(near(shown, 319, 0, green));

    /* Only the DAC changes: the window shows the new colour. */
    set_dac_entry(1, 0, 0, 63);
    Bmp recoloured = wait_for_frame({{{80, 120}, {0, 0, 255}}, {{240, 120}, green}});
    EXPECT_TRUE(recoloured.ok) << "a DAC change alone was not shown";

    /* Display memory written directly, as during long work, is shown too. */
    for (int x = 0; x < mode13_width; ++x) pc_display_memory[100 * mode13_width + x] = 3;
    Bmp strip = wait_for_frame({{{80, 120}, block}, {{80, 100}, {0, 0, 255}}});
    EXPECT_TRUE(strip.ok) << "a direct write to display memory was not shown";

    pc_bios_set_video_mode(0x03);
    EXPECT_FALSE(window_is_open());
}

TEST_F(DummyWindow, PointerWithoutEventsKeepsItsPlace) {
    pc_bios_set_video_mode(0x13);
    ASSERT_TRUE(window_is_open());
    window_warp_pointer(100, 50);   /* no focus on this driver: nothing moves */
    int x = -1, y = -1;
    bool moved = true;
    unsigned buttons = 99;
    pointer_read(&x, &y, &moved, &buttons);
    EXPECT_FALSE(moved);
    EXPECT_EQ(buttons, 0u);
}

/* A key the window's thread posts while the program waits ends the wait
   with the PC's character for it, echoed. */
TEST_F(DummyWindow, KeyPostedFromAnotherThreadEndsTheWait) {
    pc_bios_set_video_mode(0x13);
    ASSERT_TRUE(window_is_open());
    std::thread typist([] {
        HostEvent key{};
        key.kind = HostEvent::key_pressed;
        key.key = 'k';
        key.modifiers = host_modifier_shift;
        apply_host_event(key);
    });
    testing::internal::CaptureStdout();
    int key = pc_dos_read_key_echo();
    std::string echoed = testing::internal::GetCapturedStdout();
    typist.join();
    EXPECT_EQ(key, 'K');
    EXPECT_EQ(echoed, "K");
}

TEST_F(DummyWindow, KeyWaitEndsOnQuitRequests) {
    pc_bios_set_video_mode(0x13);
    ASSERT_TRUE(window_is_open());
    /* Closing the window while the program waits counts as the key. */
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        quit_request(QuitReason::window_closed);
    });
    EXPECT_EQ(pc_dos_read_key_echo(), 0);
    closer.join();
    pc_bios_set_video_mode(0x03);

    /* A signal ends the wait without a key. */
    HostSettings settings;
    settings.video = "window";
    settings.scale = 1;
    reset_pc(settings);
    pc_bios_set_video_mode(0x13);
    ASSERT_TRUE(window_is_open());
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        quit_request(QuitReason::signal);
    });
    EXPECT_EQ(pc_dos_read_key_echo(), -1);
    EXPECT_EQ(pc_dos_read_key_echo(), -1);
    signaller.join();
}

}  // namespace

namespace {

TEST(WindowOpenFailure, ReportsSdlsReasonAndLeavesSdlReadyForTheNextTry) {
    HostSettings settings;
    settings.video = "window";
    reset_pc(settings);
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_FALSE(window_open("quorvel", 1, &error));
    EXPECT_FALSE(window_is_open());
    EXPECT_NE(error.find("SDL_Init failed"), std::string::npos) << error;
    EXPECT_NE(error.find("no-such-driver"), std::string::npos) << "SDL's own reason is kept: " << error;

    /* After a failure, a window opens as if nothing had happened. */
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    error.clear();
    EXPECT_TRUE(window_open("quorvel", 1, &error)) << error;
    EXPECT_TRUE(window_is_open());
    window_close();
    EXPECT_FALSE(window_is_open());
    window_close();   /* harmless twice */
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
