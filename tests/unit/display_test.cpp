/* display_test.cpp - mode switches, frame copies, single pixels, snapshots. */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc.h"
#include "platform/pc_trace.h"
#include "display/snapshot.h"
#include "machine/vga.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

TEST(Display, Mode13ClearsDisplayMemoryAndPresentCopiesExactly64000Bytes) {
    reset_pc();
    // Fills the whole of display memory with a non-zero byte, so the zeros checked below can only
    // come from the mode switch.
    std::memset(pc_display_memory, 0x44, pc_display_memory_size);
    set_video_mode(0x13);
    EXPECT_EQ(vga_mode(), 0x13);
    for (std::size_t i = 0; i < surface_pixels; ++i) ASSERT_EQ(screen[i], 0) << i;

    std::vector<std::uint8_t> surface(surface_buffer_size);
    // 7 is odd, so the pattern runs through all 256 byte values before repeating, and a copy
    // shifted by a few bytes would not match.
    for (std::size_t i = 0; i < surface.size(); ++i) surface[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Marks the memory past the picture; a copy longer than surface_pixels would overwrite some
    // 0x99.
    std::memset(screen + surface_pixels, 0x99, pc_display_memory_size - surface_pixels);
    present_surface(surface.data());
    EXPECT_EQ(std::memcmp(screen, surface.data(), surface_pixels), 0);
    for (std::size_t i = surface_pixels; i < pc_display_memory_size; ++i) ASSERT_EQ(screen[i], 0x99) << i;
    set_video_mode(0x03);
    EXPECT_EQ(vga_mode(), 0x03);
}

TEST(Display, PixelsUseTheFixedStride320AndGetPixelTakesBytes) {
    std::vector<std::uint8_t> surface(surface_buffer_size, 0);
    toolkit_state.draw_surface = surface.data();
    // The last pixel: 199 * 320 + 319 = 63999. put_pixel finds its target through
    // toolkit_state.draw_surface, while get_pixel is handed the surface.
    put_pixel(319, 199, 42);
    EXPECT_EQ(surface[199 * surface_width + 319], 42);
    put_pixel(0, 1, 7);
    EXPECT_EQ(surface[320], 7);
    // 255, 199 and 201 are all above 127, so handling any of them as a signed byte would break the
    // check.
    surface[199 * surface_width + 255] = 201;
    EXPECT_EQ(get_pixel(255, 199, surface.data()), 201);
    // The surface is local to this test, so the shared pointer must not outlive it.
    toolkit_state.draw_surface = nullptr;
}

TEST(Display, ModeSwitchIsTheBiosCall) {
    reset_pc();
    // Started after reset_pc, so the trace covers just the two switches.
    pc_trace_start();
    set_video_mode(0x13);
    set_video_mode(0x03);
    std::vector<PcTraceEvent> trace = pc_trace_stop();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].kind, PcTraceEvent::video_mode);
    EXPECT_EQ(trace[0].value, 0x13);
    EXPECT_EQ(trace[1].value, 0x03);
}

TEST(Snapshot, TextModeWritesAPictureTheLoaderReadsBackExactly) {
    TempFolder dir;
    HostSettings settings{"headless", 0, "", dir.file("shot.pcx"), ""};
    reset_pc(settings);
    set_video_mode(0x13);
    Palette p;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) p[i][c] = static_cast<std::uint8_t>((i + c * 21) & 63);
    upload_palette(p);
    // Pixel 1000 is 333 ^ 40 = 357, stored as 101. Values from 192 up also occur, which PCX must
    // encode as a run even when single.
    for (std::size_t i = 0; i < surface_pixels; ++i) screen[i] = static_cast<std::uint8_t>((i / 3) ^ (i % surface_width));
    // Copied before the switch to text mode, so the comparison does not depend on what that leaves
    // in display memory.
    std::vector<std::uint8_t> shown(screen, screen + surface_pixels);
    set_video_mode(0x03);

    std::vector<std::uint8_t> pixels(surface_buffer_size, 0);
    Palette back{};
    PcxLoadResult r = load_pcx(dir.file("shot.pcx").c_str(), pixels.data(), pixels.size(), back);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.pixels_written, surface_pixels);
    EXPECT_EQ(r.bits_per_pixel, 8);
    EXPECT_EQ(r.planes, 1);
    EXPECT_EQ(r.palette_marker, 12);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pixels.begin()));
    for (int i = 0; i < 255; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(back[i][c], p[i][c]) << i;
    /* The file itself stores 8-bit colours: 63 is written as 255. */
    std::vector<std::uint8_t> file = read_bytes(dir.file("shot.pcx"));
    // The palette is the last 768 bytes, and entry 63 has red (63 + 0) & 63 = 63, at offset 189
    // within it.
    EXPECT_EQ(file[file.size() - 768 + 3 * 63], 255);
    reset_pc();
}

}  // namespace
