/* relief_dark_test.cpp - the frame that skips the dark writes exactly the
   bytes of the plain per-pixel loop, for every light position.

   The light sweeps the screen on a grid (every 8th driver unit across,
   every 4th row down, and the last of each) and positions off it up to
   65535; the height pictures have extreme slopes; the light maps are the
   demo's and crafted ones: bright entries on the clamped edge row and
   column, a dark level that is not 0, one value everywhere, and a bright
   corner.  The colour picture and shade table are random, so a pixel drawn
   at any wrong level shows. */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/relief_frame_internal.h"
#include "mouse/mouse.h"
#include "platform/mouse_host.h"
#include "reference/reference.h"
#include "test_support.h"
#include "toolkit/toolkit.h"
#include "tools/default_pictures.h"

namespace {

/* The default picture with the demo's light map sees every position; the
   other pairs each a different share of them, every stride-th (odd, so
   that the light meets every column modulo a span step). */
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr int full_stride = 24, shared_stride = 257, column_stride = 13;
#else
constexpr int full_stride = 1, shared_stride = 61, column_stride = 1;
#endif

using Bytes = std::vector<std::uint8_t>;

struct Named {
    std::string name;
    Bytes bytes;
};

Bytes picture_of(auto value) {
    Bytes b(surface_buffer_size, 0);
    for (int y = 0; y < surface_height; ++y)
        for (int x = 0; x < surface_width; ++x) b[y * surface_width + x] = static_cast<std::uint8_t>(value(x, y));
    return b;
}

std::vector<Named> height_pictures() {
    Bytes colour(surface_buffer_size), height(surface_buffer_size);
    draw_default_pictures(colour.data(), height.data());
    std::mt19937 rng(5);
    return {{"default", height},
            {"noise", picture_of([&](int, int) { return rng() & 255; })},
            {"checkerboard 0/255", picture_of([](int x, int y) { return (x + y) % 2 ? 255 : 0; })},
            {"ramp", picture_of([](int x, int y) { return (x * 3 + y * 5) & 255; })},
            {"single spike", picture_of([](int x, int y) { return x == 160 && y == 100 ? 255 : 0; })}};
}

Bytes table_of(auto value) {
    Bytes t(table_buffer_size);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) t[r << 8 | c] = static_cast<std::uint8_t>(value(r, c));
    return t;
}

std::vector<Named> light_maps() {
    Bytes demo(table_buffer_size);
    build_light_map_into(demo.data());
    auto near_centre = [](int r, int c, int radius) { return (r - 128) * (r - 128) + (c - 128) * (c - 128) <= radius * radius; };
    return {{"demo", demo},
            /* Clamped offsets read row and column 255: bright there alone. */
            {"bright edges", table_of([&](int r, int c) {
                 if (r == 255 && c >= 40 && c <= 60) return 200;
                 if (c == 255 && r >= 100 && r <= 120) return 77;
                 return (r == 3 && c == 250) || (r == 0 && c == 0) ? 9 : 0;
             })},
            {"dark level 6", table_of([&](int r, int c) { return near_centre(r, c, 20) ? 200 : 6; })},
            {"one value", table_of([](int, int) { return 5; })},
            {"bright corner", table_of([&](int r, int c) { return r == 255 && c == 255 ? 3 : demo[r << 8 | c]; })}};
}

struct Light {
    int x, y;
};

/* The grid the driver can reach, two rows of every column, then past it
   as far as a uint16 goes. */
std::vector<Light> light_positions() {
    std::vector<Light> lights;
    for (int dy = 0; dy < 200; dy += 4)
        for (int dx = 0; dx < 640; dx += 8) lights.push_back({dx / 2, dy});
    for (int x = 0; x < 320; x += 4) lights.push_back({x, 199});
    for (int y = 0; y < 200; y += 4) lights.push_back({319, y});
    lights.push_back({319, 199});
    /* Spans are rendered in steps of 16 pixels: every column, so the light
       meets each step's every position. */
    for (int y : {3, 100})
        for (int x = 0; x < 320; ++x) lights.push_back({x, y});
    const int far[] = {320, 383, 384, 447, 448, 1023, 1024, 1025, 65535};
    for (int v : far)
        for (int w : {0, 100, 199}) {
            lights.push_back({v, w});
            lights.push_back({w, v});
        }
    for (int v : far) lights.push_back({v, v});
    return lights;
}

std::string first_difference(const Bytes& a, const Bytes& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return std::to_string(i % 320) + "," + std::to_string(i / 320) + ": " + std::to_string(a[i]) + " not " +
                   std::to_string(b[i]);
    return "";
}

struct ReliefDark : ::testing::Test {
    SimdPath saved_path = relief_selected_path();
    void TearDown() override { relief_select_path(saved_path); }
};

/* The light at (mx, my) through every path against the plain loop; rows
   the frame must not touch hold a pattern. */
void expect_plain_loop_frame(const ReliefPrepared& prepared, const Named& height, const Named& light, const Bytes& colour,
                             const Bytes& shade, int mx, int my) {
    Bytes before(surface_buffer_size);
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(i * 7 + mx + my);
    Bytes expected = before;
    render_relief_rows_reference(height.bytes.data(), colour.data(), light.bytes.data(), shade.data(),
                                 static_cast<std::uint16_t>(mx), static_cast<std::uint16_t>(my), expected.data());
    for (SimdPath path : all_simd_paths) {
        if (!relief_select_path(path)) continue;
        Bytes got = before;
        render_relief_rows_prepared(prepared, height.bytes.data(), colour.data(), light.bytes.data(), shade.data(),
                                    static_cast<std::uint16_t>(mx), static_cast<std::uint16_t>(my), got.data());
        ASSERT_TRUE(got == expected) << simd_path_name(path) << " on " << height.name << " with the " << light.name
                                     << " light map, light at " << mx << "," << my << ": pixel "
                                     << first_difference(got, expected);
    }
}

struct RandomColours {
    Bytes colour = Bytes(surface_buffer_size), shade = Bytes(table_buffer_size);
    RandomColours() {
        std::mt19937 rng(11);
        for (auto& b : colour) b = static_cast<std::uint8_t>(rng());
        for (auto& b : shade) b = static_cast<std::uint8_t>(rng());
    }
};

TEST_F(ReliefDark, SkippingTheDarkMatchesThePlainLoopForEveryLight) {
    const RandomColours r;
    const std::vector<Light> lights = light_positions();
    auto prepared = std::make_unique<ReliefPrepared>();
    int pair = 0, frames = 0;
    for (const Named& light : light_maps())
        for (const Named& height : height_pictures()) {
            prepare_relief(height.bytes.data(), r.colour.data(), light.bytes.data(), r.shade.data(), prepared.get());
            const int stride = pair == 0 ? full_stride : shared_stride;
            for (std::size_t n = pair % stride; n < lights.size(); n += stride, ++frames) {
                expect_plain_loop_frame(*prepared, height, light, r.colour, r.shade, lights[n].x, lights[n].y);
                if (HasFatalFailure()) return;
            }
            ++pair;
        }
    EXPECT_GT(frames, static_cast<int>(lights.size() / full_stride));
}

/* On flat ground every pixel's offsets are single values, so a span's end
   sits exactly where they leave the bright columns or the table: the
   light at every column puts those ends at every place in a step. */
TEST_F(ReliefDark, FlatGroundEveryColumnOfTheLight) {
    const RandomColours r;
    const Named flat{"flat", Bytes(surface_buffer_size, 0)};
    auto prepared = std::make_unique<ReliefPrepared>();
    for (const Named& light : light_maps()) {
        if (light.name != "bright edges" && light.name != "dark level 6") continue;
        prepare_relief(flat.bytes.data(), r.colour.data(), light.bytes.data(), r.shade.data(), prepared.get());
        for (int my : {20, 150})
            for (int mx = 0; mx < 320; mx += column_stride) {
                expect_plain_loop_frame(*prepared, flat, light, r.colour, r.shade, mx, my);
                if (HasFatalFailure()) return;
            }
    }
}

}  // namespace
