/* relief_frame_test.cpp - one frame against a pixel-by-pixel reading of the
   rules, on fixtures that reach the edges. */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "demo/demo.h"
#include "mouse/mouse.h"
#include "platform/mouse_host.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

struct Pictures {
    std::vector<std::uint8_t> height = std::vector<std::uint8_t>(surface_buffer_size, 0);
    std::vector<std::uint8_t> colour = std::vector<std::uint8_t>(surface_buffer_size, 0);
    std::vector<std::uint8_t> light = std::vector<std::uint8_t>(table_buffer_size, 0);
    std::vector<std::uint8_t> shade = std::vector<std::uint8_t>(table_buffer_size, 0);
};

/* The frame as a person reads the rules: neighbours by position, the row
   ends wrapping to the rows above and below, out-of-table indices to 255. */
std::uint8_t expected_pixel(const Pictures& p, int x, int y, int mouse_x, int mouse_y) {
    auto h = [&](int px, int py) { return static_cast<int>(p.height[py * surface_width + px]); };
    int left = x > 0 ? h(x - 1, y) : h(319, y - 1);
    int right = x < 319 ? h(x + 1, y) : h(0, y + 1);
    int u = (right - left) + (mouse_x - x) + 128;
    int v = (h(x, y + 1) - h(x, y - 1)) + (mouse_y - y) + 128;
    if (u < 0 || u > 255) u = 255;
    if (v < 0 || v > 255) v = 255;
    int level = p.light[v * 256 + u];
    return p.shade[p.colour[y * surface_width + x] * 256 + level];
}

class ReliefFrame : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pc();
        std::uint16_t word = 0;
        mouse_reset(&word);
        demo_state.height_picture = pics.height.data();
        demo_state.light_map = pics.light.data();
        demo_state.shade_table = pics.shade.data();
        toolkit_state.draw_surface = pics.colour.data();
        back.assign(surface_buffer_size, 0);
        toolkit_state.back_buffer = back.data();
        build_light_map();
    }
    void TearDown() override {
        demo_state = DemoState{};
        toolkit_state.draw_surface = toolkit_state.back_buffer = nullptr;
    }
    /* Renders with the mouse at screen (x, y), via the driver. */
    void render_at(int x, int y) {
        mouse_driver_use_script({{true, static_cast<std::uint16_t>(x * 2), static_cast<std::uint16_t>(y), 0}});
        render_relief_frame();
        ASSERT_EQ(demo_state.mouse_x, x);
        ASSERT_EQ(demo_state.mouse_y, y);
    }
    void expect_frame(int mouse_x, int mouse_y) {
        for (int y = 1; y <= 197; ++y)
            for (int x = 0; x < surface_width; ++x)
                ASSERT_EQ(back[y * surface_width + x], expected_pixel(pics, x, y, mouse_x, mouse_y))
                    << "pixel " << x << "," << y << " mouse " << mouse_x << "," << mouse_y;
    }
    Pictures pics;
    std::vector<std::uint8_t> back;
};

TEST_F(ReliefFrame, MatchesThePixelRulesOnNoiseAndSteepSlopes) {
    std::mt19937 rng(1234);
    for (std::size_t i = 0; i < surface_pixels; ++i) {
        pics.height[i] = static_cast<std::uint8_t>(rng());
        pics.colour[i] = static_cast<std::uint8_t>(rng());
    }
    for (std::size_t i = 0; i < pics.shade.size(); ++i) pics.shade[i] = static_cast<std::uint8_t>(rng());
    const int positions[][2] = {{160, 100}, {0, 0}, {319, 199}, {0, 199}, {319, 0}, {37, 151}};
    for (const auto& pos : positions) {
        render_at(pos[0], pos[1]);
        expect_frame(pos[0], pos[1]);
    }
    /* Steep edges: a checkerboard of 0 and 255 puts both indices off the table
       on both sides. */
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < surface_width; ++x) pics.height[y * surface_width + x] = ((x + y) & 1) ? 255 : 0;
    render_at(200, 50);
    expect_frame(200, 50);
}

TEST_F(ReliefFrame, FlatGroundLevelsAndUntouchedRows) {
    for (std::size_t i = 0; i < surface_pixels; ++i) pics.colour[i] = 7;
    for (int k = 0; k < 256; ++k) pics.shade[7 * 256 + k] = static_cast<std::uint8_t>(k);
    std::memset(back.data(), 0, back.size());
    render_at(100, 60);
    EXPECT_EQ(back[60 * surface_width + 100], 255);             /* under the light */
    EXPECT_EQ(back[60 * surface_width + 228], 0);               /* 128 to the right: u = 0 */
    /* 128 to the left would be u = 256: off the table, becomes 255, and with
       v = 128 the level is 1. */
    render_at(228, 60);
    EXPECT_EQ(back[60 * surface_width + 100], 1);
    for (int x = 0; x < surface_width; ++x) {
        EXPECT_EQ(back[x], 0);
        EXPECT_EQ(back[198 * surface_width + x], 0);
        EXPECT_EQ(back[199 * surface_width + x], 0);
    }
}

TEST_F(ReliefFrame, RowEndsTakeTheirNeighboursFromTheAdjacentRows) {
    /* Only the wrapped neighbours carry height, so only columns 0 and 319
       see a slope. */
    for (std::size_t i = 0; i < surface_pixels; ++i) pics.colour[i] = 1;
    for (int k = 0; k < 256; ++k) pics.shade[256 + k] = static_cast<std::uint8_t>(k);
    for (int y = 0; y < 200; ++y) {
        pics.height[y * surface_width + 319] = 40;
        pics.height[y * surface_width + 0] = 100;
    }
    render_at(160, 100);
    expect_frame(160, 100);
    /* Column 0: right neighbour 0 (column 1), left neighbour 40 (row above's
       column 319): gx = -40. */
    int u = -40 + 160 + 128;
    EXPECT_EQ(back[100 * surface_width + 0], pics.light[128 * 256 + (u > 255 ? 255 : u)]);
}

}  // namespace
