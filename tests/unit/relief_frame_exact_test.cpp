/* relief_frame_exact_test.cpp - the fast frame writes exactly the bytes of
   the plain per-pixel loop, on every code path.

   Height pictures: the default one and adversarial ones (noise, 0/255
   checkerboards, stripes that make the steepest slopes, flat extremes);
   light positions: every edge of the screen, both edges of the table's
   range on either side, and far off it up to 65535; tables: the real light
   map and random bytes, so that every misplaced index shows.  The whole
   back buffer is compared, so rows 0, 198 and 199 must stay untouched. */
#include <gtest/gtest.h>

#include <cstring>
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

/* Each picture sees a different quarter of all pairs of light columns and
   rows; unoptimised builds a twelfth. */
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr int position_stride = 12;
#else
constexpr int position_stride = 4;
#endif

struct HeightPicture {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<HeightPicture> height_pictures() {
    std::vector<HeightPicture> pictures;
    auto add = [&](const char* name, auto value) {
        HeightPicture p{name, std::vector<std::uint8_t>(surface_buffer_size, 0)};
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < surface_width; ++x) p.bytes[y * surface_width + x] = static_cast<std::uint8_t>(value(x, y));
        pictures.push_back(p);
    };
    std::vector<std::uint8_t> colour(surface_buffer_size), height(surface_buffer_size);
    draw_default_pictures(colour.data(), height.data());
    add("default", [&](int x, int y) { return height[y * surface_width + x]; });
    std::mt19937 rng(42);
    add("noise", [&](int, int) { return rng() & 255; });
    add("checkerboard 0/255", [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
    add("vertical stripes 0/255", [](int x, int) { return x % 2 ? 255 : 0; });
    add("horizontal stripes 0/255", [](int, int y) { return y % 2 ? 255 : 0; });
    add("wide checkerboard", [](int x, int y) { return (x / 7 + y / 5) % 2 ? 255 : 0; });
    add("flat 255", [](int, int) { return 255; });
    add("ramp", [](int x, int y) { return (x * 3 + y * 5) & 255; });
    return pictures;
}

/* Both edges of the table on either side of the light's offsets, the
   screen's edges and positions far off the light map. */
const std::vector<int>& mouse_columns() {
    static const std::vector<int> columns = {0,   1,   2,   127, 128, 129,  159,  160,  191,   192,   255,  256,
                                             318, 319, 320, 383, 384, 446,  447,  448,  700,   701,   702,  703,
                                             1023, 1024, 1025, 1151, 1152, 4095, 32767, 32768, 65534, 65535};
    return columns;
}

const std::vector<int>& mouse_rows() {
    static const std::vector<int> rows = {0,   1,   2,   68,   69,   99,   100,  127,   128,   196,   197, 198,
                                          199, 200, 255, 256,  324,  325,  379,  380,   381,   579,   580, 581,
                                          1023, 1024, 1025, 1151, 4096, 32768, 65534, 65535};
    return rows;
}

using Render = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                        std::uint16_t, std::uint16_t, std::uint8_t*);

Render render_for(SimdPath path) {
    switch (path) {
    case SimdPath::portable: return render_relief_rows_portable;
    case SimdPath::sse2: return render_relief_rows_sse2;
    case SimdPath::avx2: return render_relief_rows_avx2;
    case SimdPath::wasm: return render_relief_rows_wasm;
    }
    return nullptr;
}

/* The first byte where two back buffers differ, as "x,y", or "". */
std::string first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return std::to_string(i % 320) + "," + std::to_string(i / 320) + ": " + std::to_string(a[i]) + " not " +
                   std::to_string(b[i]);
    return "";
}

struct Tables {
    std::vector<std::uint8_t> colour, light, shade;
};

Tables make_tables(bool real_light_map, unsigned seed) {
    Tables t{std::vector<std::uint8_t>(surface_buffer_size), std::vector<std::uint8_t>(table_buffer_size),
             std::vector<std::uint8_t>(table_buffer_size)};
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < surface_pixels; ++i) t.colour[i] = static_cast<std::uint8_t>(rng());
    for (auto& b : t.shade) b = static_cast<std::uint8_t>(rng());
    if (real_light_map)
        build_light_map_into(t.light.data());
    else
        for (auto& b : t.light) b = static_cast<std::uint8_t>(rng());
    return t;
}

TEST(ReliefFrameExact, EveryPathMatchesThePlainLoopEverywhere) {
    std::vector<HeightPicture> pictures = height_pictures();
    std::vector<std::uint8_t> expected(surface_buffer_size), got(surface_buffer_size);
    int frames = 0;
    for (bool real_light_map : {true, false}) {
        Tables t = make_tables(real_light_map, real_light_map ? 7 : 8);
        for (std::size_t picture = 0; picture < pictures.size(); ++picture) {
            const HeightPicture& height = pictures[picture];
            int n = static_cast<int>(picture);
            for (int mx : mouse_columns())
                for (int my : mouse_rows()) {
                    if (n++ % position_stride != 0) continue;
                    /* Rows the frame must not touch hold a pattern. */
                    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i * 13 + n);
                    std::vector<std::uint8_t> before = expected;
                    render_relief_rows_reference(height.bytes.data(), t.colour.data(), t.light.data(), t.shade.data(),
                                                 static_cast<std::uint16_t>(mx), static_cast<std::uint16_t>(my),
                                                 expected.data());
                    for (SimdPath path : all_simd_paths) {
                        if (!simd_path_available(path)) continue;
                        got = before;
                        render_for(path)(height.bytes.data(), t.colour.data(), t.light.data(), t.shade.data(),
                                         static_cast<std::uint16_t>(mx), static_cast<std::uint16_t>(my), got.data());
                        ASSERT_TRUE(got == expected)
                            << simd_path_name(path) << " on " << height.name << (real_light_map ? "" : ", random light map")
                            << ", light at " << mx << "," << my << ": pixel " << first_difference(got, expected);
                    }
                    ++frames;
                }
        }
    }
    EXPECT_GT(frames, 0);
}

using RenderSpan = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, int, int,
                            int, int, int, std::uint8_t*);

RenderSpan span_for(SimdPath path) {
    switch (path) {
    case SimdPath::portable: return render_relief_span_portable;
    case SimdPath::sse2: return render_relief_span_sse2;
    case SimdPath::avx2: return render_relief_span_avx2;
    case SimdPath::wasm: return render_relief_span_wasm;
    }
    return nullptr;
}

/* A span writes the plain loop's bytes of its own pixels and nothing
   else: spans at both edges, short and long, on the first, a middle and
   the last row, lights on and off the table up to the clamp. */
TEST(ReliefFrameExact, EveryPathsSpanMatchesThePlainLoopOnItsPixelsOnly) {
    const struct {
        int begin, end;
    } spans[] = {{0, 16}, {0, 320}, {304, 320}, {16, 48}, {160, 176}, {96, 272}, {32, 304}};
    const int rows[] = {relief_first_row, 100, relief_last_row};
    const int lights[][2] = {{0, 0}, {160, 100}, {319, 199}, {128, 69}, {447, 324}, {1024, 1024}, {700, 0}};
    std::vector<HeightPicture> pictures = height_pictures();
    Tables t = make_tables(false, 11);
    std::vector<std::uint8_t> whole(surface_buffer_size), before(surface_buffer_size), expected, got;
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(i * 29 + 3);
    int spans_checked = 0;
    for (const HeightPicture& height : {pictures[0], pictures[1], pictures[2]})
        for (const auto& l : lights) {
            render_relief_rows_reference(height.bytes.data(), t.colour.data(), t.light.data(), t.shade.data(),
                                         static_cast<std::uint16_t>(l[0]), static_cast<std::uint16_t>(l[1]),
                                         whole.data());
            for (int y : rows)
                for (const auto& span : spans) {
                    expected = before;
                    std::memcpy(expected.data() + y * surface_width + span.begin,
                                whole.data() + y * surface_width + span.begin, span.end - span.begin);
                    for (SimdPath path : all_simd_paths) {
                        if (!simd_path_available(path)) continue;
                        got = before;
                        span_for(path)(height.bytes.data(), t.colour.data(), t.light.data(), t.shade.data(), l[0], l[1],
                                       y, span.begin, span.end, got.data());
                        ASSERT_TRUE(got == expected)
                            << simd_path_name(path) << " on " << height.name << ", light at " << l[0] << "," << l[1]
                            << ", row " << y << " pixels " << span.begin << ".." << span.end - 1 << ": pixel "
                            << first_difference(got, expected);
                    }
                    ++spans_checked;
                }
        }
    EXPECT_GT(spans_checked, 0);
}

/* The picture's edges with the real default pictures and their own shade
   table, through render_relief_frame and the mouse driver as the demo
   reads it: driver x 0..639 arrives as columns 0..319. */
/* Puts the path choice and the demo's records back after a test. */
struct ReliefFrameThroughDemo : ::testing::Test {
    SimdPath saved_path = relief_selected_path();
    void TearDown() override {
        relief_select_path(saved_path);
        demo_state = DemoState{};
        toolkit_state.draw_surface = toolkit_state.back_buffer = nullptr;
    }
};

TEST_F(ReliefFrameThroughDemo, DemoFrameThroughTheMouseMatchesThePlainLoop) {
    reset_pc();
    std::uint16_t word = 0;
    mouse_reset(&word);
    std::vector<std::uint8_t> colour(surface_buffer_size), height(surface_buffer_size), light(table_buffer_size),
        shade(table_buffer_size), scratch(2 * table_buffer_size), back(surface_buffer_size, 0),
        expected(surface_buffer_size, 0);
    draw_default_pictures(colour.data(), height.data());
    make_default_palette(toolkit_state.palette);
    make_shade_table_reference(shade.data(), scratch.data());
    demo_state.height_picture = height.data();
    demo_state.light_map = light.data();
    demo_state.shade_table = shade.data();
    toolkit_state.draw_surface = colour.data();
    toolkit_state.back_buffer = back.data();
    build_light_map();
    const int driver_positions[][2] = {{0, 0},    {639, 199}, {638, 0}, {1, 199}, {320, 100},
                                       {319, 57}, {100, 20},  {639, 0}, {0, 199}};
    /* First as drawn whole, then from the record the demo prepares once
       its files are in, which skips the dark. */
    for (bool prepared : {false, true}) {
        if (prepared) {
            prepare_relief_frame();
            ASSERT_NE(demo_state.relief_prepared, nullptr);
        }
        for (SimdPath path : all_simd_paths) {
            if (!relief_select_path(path)) continue;
            for (const auto& pos : driver_positions) {
                mouse_driver_use_script(
                    {{true, static_cast<std::uint16_t>(pos[0]), static_cast<std::uint16_t>(pos[1]), 0}});
                render_relief_frame();
                ASSERT_EQ(demo_state.mouse_x, pos[0] / 2);
                ASSERT_EQ(demo_state.mouse_y, pos[1]);
                render_relief_rows_reference(height.data(), colour.data(), light.data(), shade.data(),
                                             demo_state.mouse_x, demo_state.mouse_y, expected.data());
                ASSERT_TRUE(back == expected)
                    << simd_path_name(path) << (prepared ? " prepared" : "") << " at driver " << pos[0] << "," << pos[1]
                    << ": pixel " << first_difference(back, expected);
            }
        }
    }
}

TEST(ReliefFrameExact, FastestAvailablePathIsTheDefault) {
    EXPECT_TRUE(simd_path_available(SimdPath::portable));
#if defined(__x86_64__)
    EXPECT_EQ(simd_path_available(SimdPath::avx2), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(relief_selected_path(), simd_path_available(SimdPath::avx2) ? SimdPath::avx2 : SimdPath::sse2);
    EXPECT_FALSE(simd_path_available(SimdPath::wasm));
#elif defined(__wasm_simd128__)
    EXPECT_EQ(relief_selected_path(), SimdPath::wasm);
#endif
}

}  // namespace
