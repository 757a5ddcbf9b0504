/* colour_match_test.cpp - nearest colours, blend tables and fog tables.

   The nearest-colour cases aim at the rounding: distances are compared
   after rounding to single precision, so a tie there keeps the lower index
   even when the exact distances differ.  The table cases use palettes whose
   answers are known without running the search: distinct entries,
   duplicates, all black, and greys listed from white down, whose blends have
   a closed-form nearest grey. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

void fill_palette(Palette p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int i = 0; i < 256; ++i) {
        p[i][0] = r;
        p[i][1] = g;
        p[i][2] = b;
    }
}

void set_entry(Palette p, int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    p[i][0] = r;
    p[i][1] = g;
    p[i][2] = b;
}

/* 256 distinct 6-bit colours, none of them black except entry 0. */
void distinct_palette(Palette p) {
    for (int i = 0; i < 256; ++i) set_entry(p, i, i % 64, (i / 64) * 21, (i * 7) % 64);
}

/* The distance as the search must see it, to check that a fixture really
   has the property it is built for. */
float rounded_distance(const std::uint8_t* entry, float r, float g, float b) {
    float dr = static_cast<float>(entry[0]) - r, dg = static_cast<float>(entry[1]) - g,
          db = static_cast<float>(entry[2]) - b;
    return static_cast<float>(std::sqrt(double(dr) * dr + double(dg) * dg + double(db) * db));
}

double exact_distance(const std::uint8_t* entry, double r, double g, double b) {
    return std::sqrt((entry[0] - r) * (entry[0] - r) + (entry[1] - g) * (entry[1] - g) +
                     (entry[2] - b) * (entry[2] - b));
}

struct NearestCase {
    const char* what;
    std::vector<std::vector<int>> entries;   /* index, r, g, b over a filler */
    int filler;                              /* grey level of every other entry */
    float r, g, b;
    int expected;
};

TEST(NearestColour, TiesAndBoundaries) {
    const NearestCase cases[] = {
        {"equal distances: the lower index wins", {{6, 8, 10, 10}, {3, 12, 10, 10}}, 63, 10, 10, 10, 3},
        {"a closer entry beats a lower index", {{3, 12, 10, 10}, {6, 11, 10, 10}}, 63, 10, 10, 10, 6},
        {"two exact matches: the first", {{9, 10, 10, 10}, {2, 10, 10, 10}, {1, 11, 10, 10}}, 63, 10, 10, 10, 2},
        {"exact match after a near one", {{4, 10, 10, 11}, {9, 10, 10, 10}}, 63, 10, 10, 10, 9},
        {"half-way between greys: the lower index", {{40, 32, 32, 32}, {41, 31, 31, 31}}, 0, 31.5f, 31.5f, 31.5f, 40},
        {"a fractional target just past half-way", {{7, 5, 6, 7}, {8, 5, 6, 8}}, 63, 5.0f, 6.0f, 7.50390625f, 8},
        {"far from every entry gives 0", {{200, 255, 0, 0}}, 0, 300000.0f, 0, 0, 0},
        {"exactly 256,000 away is not closer than the start", {{0, 0, 10, 10}, {3, 10, 10, 10}}, 0, 256010.0f,
         10, 10, 0},
        {"just inside 256,000 is found", {{0, 0, 10, 10}, {3, 10, 10, 10}}, 0, 256009.5f, 10, 10, 3},
        {"a negative target", {{5, 0, 0, 0}, {1, 1, 0, 0}}, 63, -3.0f, 0, 0, 5},
    };
    for (const NearestCase& c : cases) {
        Palette p;
        fill_palette(p, static_cast<std::uint8_t>(c.filler), static_cast<std::uint8_t>(c.filler),
                     static_cast<std::uint8_t>(c.filler));
        for (const std::vector<int>& e : c.entries)
            set_entry(p, e[0], static_cast<std::uint8_t>(e[1]), static_cast<std::uint8_t>(e[2]),
                      static_cast<std::uint8_t>(e[3]));
        EXPECT_EQ(nearest_colour(c.r, c.g, c.b, p), c.expected) << c.what;
    }
}

TEST(NearestColour, AllBlackPaletteAlwaysGivesZero) {
    Palette p{};
    const float targets[][3] = {{0, 0, 0}, {63, 63, 63}, {31.5f, 2.25f, 0.00390625f}, {-1, 500, 0}};
    for (const auto& t : targets) EXPECT_EQ(nearest_colour(t[0], t[1], t[2], p), 0);
}

/* Two entries whose exact distances differ by less than the single-precision
   step at that distance: the later one is truly nearer, yet the earlier one
   must win because their rounded distances are equal. */
TEST(NearestColour, EqualRoundedDistancesKeepTheLowerIndexEvenWhenExactOnesDiffer) {
    const float r = 17 + 37 / 256.0f, g = 23 + 101 / 256.0f, b = 9 + 211 / 256.0f;
    std::map<float, std::vector<std::uint8_t>> first_at;
    std::vector<std::uint8_t> nearer, farther;
    for (int cr = 150; cr <= 230 && nearer.empty(); ++cr)
        for (int cg = 150; cg <= 230 && nearer.empty(); ++cg)
            for (int cb = 150; cb <= 230 && nearer.empty(); ++cb) {
                std::vector<std::uint8_t> c{static_cast<std::uint8_t>(cr), static_cast<std::uint8_t>(cg),
                                            static_cast<std::uint8_t>(cb)};
                float d = rounded_distance(c.data(), r, g, b);
                auto found = first_at.find(d);
                if (found == first_at.end()) {
                    first_at.emplace(d, c);
                    continue;
                }
                double d_old = exact_distance(found->second.data(), r, g, b), d_new = exact_distance(c.data(), r, g, b);
                if (d_old == d_new) continue;
                nearer = d_old < d_new ? found->second : c;
                farther = d_old < d_new ? c : found->second;
            }
    ASSERT_FALSE(nearer.empty()) << "no pair found; widen the search";
    ASSERT_EQ(rounded_distance(nearer.data(), r, g, b), rounded_distance(farther.data(), r, g, b));
    ASSERT_LT(exact_distance(nearer.data(), r, g, b), exact_distance(farther.data(), r, g, b));

    Palette p;
    fill_palette(p, 255, 255, 255);
    ASSERT_GT(rounded_distance(p[0], r, g, b), rounded_distance(nearer.data(), r, g, b));
    set_entry(p, 70, farther[0], farther[1], farther[2]);
    set_entry(p, 71, nearer[0], nearer[1], nearer[2]);
    EXPECT_EQ(nearest_colour(r, g, b, p), 70) << "compared exact or squared distances, not rounded ones";
    set_entry(p, 70, nearer[0], nearer[1], nearer[2]);
    set_entry(p, 71, farther[0], farther[1], farther[2]);
    EXPECT_EQ(nearest_colour(r, g, b, p), 70);
}

/* ---- Blend tables ---- */

class BlendTable : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pc();
        std::memset(toolkit_state.palette, 0, sizeof toolkit_state.palette);
    }
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(table_buffer_size, 0xEE);
};

TEST_F(BlendTable, DistinctEntriesStartFromThemselves) {
    distinct_palette(toolkit_state.palette);
    make_blend_table(63, 63, 63, table.data(), toolkit_state.palette);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i * 256], i) << "row " << i;
}

TEST_F(BlendTable, ADuplicateEntryIsNeverReturned) {
    const int a = 17, b = 200;
    distinct_palette(toolkit_state.palette);
    std::memcpy(toolkit_state.palette[b], toolkit_state.palette[a], 3);
    for (float target : {63.0f, 0.0f}) {
        make_blend_table(target, target, target, table.data(), toolkit_state.palette);
        EXPECT_EQ(table[b * 256], a);
        for (std::size_t n = 0; n < table.size(); ++n) ASSERT_NE(table[n], b) << "row " << n / 256 << " step " << n % 256;
    }
}

TEST_F(BlendTable, AllBlackPaletteGivesAllZeros) {
    make_blend_table(63, 63, 63, table.data(), toolkit_state.palette);
    EXPECT_EQ(table, std::vector<std::uint8_t>(table_buffer_size, 0));
}

/* The argument gives the rows' start colours; the search is always in the
   toolkit's current palette. */
TEST_F(BlendTable, StartsFromTheArgumentButSearchesTheCurrentPalette) {
    distinct_palette(toolkit_state.palette);
    Palette starts;
    fill_palette(starts, toolkit_state.palette[7][0], toolkit_state.palette[7][1], toolkit_state.palette[7][2]);
    make_blend_table(0, 0, 0, table.data(), starts);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table[i * 256], 7) << "row " << i;
        ASSERT_EQ(0, std::memcmp(&table[i * 256], &table[0], 256)) << "row " << i << " differs from row 0";
    }
}

/* Greys from white down: entry j is grey 63 - j, entries 64..255 repeat
   white.  Step s of a row starting at grey c is the grey v = c + (t - c) s/256,
   a multiple of 1/256; the nearest grey is v rounded, and a half-way v goes
   to the brighter grey because it has the lower index. */
TEST_F(BlendTable, GreyBlendsMatchTheNearestGreyWithTiesToTheLowerIndex) {
    for (int j = 0; j < 256; ++j) {
        std::uint8_t v = static_cast<std::uint8_t>(j < 64 ? 63 - j : 63);
        set_entry(toolkit_state.palette, j, v, v, v);
    }
    int half_way_steps = 0;
    for (int target : {63, 0}) {
        make_blend_table(static_cast<float>(target), static_cast<float>(target), static_cast<float>(target),
                         table.data(), toolkit_state.palette);
        for (int i = 0; i < 256; ++i) {
            int c = toolkit_state.palette[i][0];
            for (int s = 0; s < 256; ++s) {
                double v = c + (target - c) * s / 256.0;
                int grey = static_cast<int>(std::floor(v + 0.5));
                if (v - std::floor(v) == 0.5) ++half_way_steps;
                ASSERT_EQ(table[i * 256 + s], 63 - grey) << "target " << target << " row " << i << " step " << s;
            }
        }
    }
    EXPECT_GT(half_way_steps, 0) << "the fixture should contain half-way ties";
}

/* Row 100 after a table: colours 216..255 in columns 0..39, 0 in 40..42,
   3..215 in 43..255 and 0 in 256..258; nothing else on screen changes. */
TEST_F(BlendTable, ProgressStripOnRow100AfterOneAndTwoTables) {
    std::vector<std::uint8_t> expected_row(320, 0xEE);
    for (int x = 0; x < 40; ++x) expected_row[x] = static_cast<std::uint8_t>(216 + x);
    for (int x = 40; x < 43; ++x) expected_row[x] = 0;
    for (int x = 43; x < 256; ++x) expected_row[x] = static_cast<std::uint8_t>(x - 40);
    for (int x = 256; x < 259; ++x) expected_row[x] = 0;

    distinct_palette(toolkit_state.palette);
    std::memset(screen, 0xEE, surface_pixels);
    for (int pass = 1; pass <= 2; ++pass) {
        make_blend_table(pass == 1 ? 63.0f : 0.0f, pass == 1 ? 63.0f : 0.0f, pass == 1 ? 63.0f : 0.0f,
                         table.data(), toolkit_state.palette);
        for (int y = 0; y < 200; ++y) {
            std::vector<std::uint8_t> row(screen + y * surface_width, screen + y * surface_width + surface_width);
            if (y == 100)
                EXPECT_EQ(row, expected_row) << "row 100 after " << pass << " tables";
            else
                ASSERT_EQ(row, std::vector<std::uint8_t>(320, 0xEE)) << "row " << y << " after " << pass;
        }
    }
}

/* ---- The shade table ---- */

/* make_shade_table's `stop`: true from its `stop_at`th call on (0: never). */
int stop_calls = 0, stop_at = 0;
bool stop_on_call() {
    ++stop_calls;
    return stop_at > 0 && stop_calls >= stop_at;
}

/* A stop after a blend table leaves what comes after it untouched; without
   one (or with none asked) the shade table is the two tables' interleave,
   and the blend tables hold their even steps. */
TEST_F(BlendTable, ShadeTableStopsWhereAsked) {
    distinct_palette(toolkit_state.palette);
    std::vector<std::uint8_t> expected_white(table_buffer_size), expected_black(table_buffer_size),
        expected_shade(table_buffer_size);
    make_blend_table(63, 63, 63, expected_white.data(), toolkit_state.palette);
    make_blend_table(0, 0, 0, expected_black.data(), toolkit_state.palette);
    interleave_shades(expected_white.data(), expected_black.data(), expected_shade.data());
    const std::vector<std::uint8_t> untouched(table_buffer_size, 0xEE);
    struct Case {
        int stop_at;          /* -1: no stop function */
        bool made;
        int calls;
        bool black_made;
    } cases[] = {{1, false, 1, false}, {2, false, 2, true}, {0, true, 2, true}, {-1, true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop_at);
        std::vector<std::uint8_t> white(untouched), black(untouched), shade(untouched);
        stop_calls = 0;
        stop_at = c.stop_at;
        bool made = make_shade_table(white.data(), black.data(), shade.data(), c.stop_at < 0 ? nullptr : stop_on_call);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(stop_calls, c.calls);
        EXPECT_TRUE(white == even_steps_over(expected_white, untouched));
        EXPECT_TRUE(black == (c.black_made ? even_steps_over(expected_black, untouched) : untouched));
        EXPECT_TRUE(shade == (c.made ? expected_shade : untouched));
    }
}

/* ---- Fog tables ---- */

class FogTable : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pc();
        std::memset(toolkit_state.palette, 0, sizeof toolkit_state.palette);
        toolkit_state.draw_surface = surface.data();
    }
    void TearDown() override { toolkit_state.draw_surface = nullptr; }
    /* Builds the table with the console text captured. */
    std::string build(const Palette p) {
        ::testing::internal::CaptureStdout();
        make_fog_table(table.data(), p);
        return ::testing::internal::GetCapturedStdout();
    }
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(16384, 0xEE);
    std::vector<std::uint8_t> surface = std::vector<std::uint8_t>(surface_buffer_size, 0xEE);
};

TEST_F(FogTable, ConsoleTextAndTheTableOnTheSurface) {
    Palette p;
    distinct_palette(p);
    std::memset(screen, 0x55, surface_pixels);
    EXPECT_EQ(build(p), "Creating Fog table :" + std::string(255 * 64, '.') + "\n");
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < surface_width; ++x) {
            int want = (y >= 50 && y < 114 && x < 256) ? table[x * 64 + (y - 50)] : 0xEE;
            ASSERT_EQ(surface[y * surface_width + x], want) << "surface (" << x << ", " << y << ")";
        }
    EXPECT_TRUE(std::all_of(surface.begin() + surface_pixels, surface.end(), [](std::uint8_t v) { return v == 0xEE; }));
    EXPECT_TRUE(std::all_of(screen, screen + surface_pixels, [](std::uint8_t v) { return v == 0x55; }))
        << "the display is the caller's to update";
}

TEST_F(FogTable, DistinctEntriesAreTheirOwnTopLevel) {
    Palette p;
    distinct_palette(p);
    build(p);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i * 64 + 63], i) << "row " << i;
}

TEST_F(FogTable, ADuplicateEntryIsNeverReturned) {
    Palette p;
    distinct_palette(p);
    std::memcpy(p[200], p[17], 3);
    build(p);
    EXPECT_EQ(table[200 * 64 + 63], 17);
    for (std::size_t n = 0; n < table.size(); ++n) ASSERT_NE(table[n], 200) << "row " << n / 64 << " level " << n % 64;
}

TEST_F(FogTable, AllBlackPaletteGivesAllZeros) {
    Palette p{};
    build(p);
    EXPECT_EQ(table, std::vector<std::uint8_t>(16384, 0));
}

/* Level 0 is black for every colour: the lowest entry nearest to it.  Here
   there is no black; entries 10 and 30 are both one step away. */
TEST_F(FogTable, LevelZeroIsTheSameInEveryRow) {
    Palette p;
    distinct_palette(p);
    set_entry(p, 0, 9, 9, 9);
    set_entry(p, 30, 1, 0, 0);
    set_entry(p, 10, 0, 1, 0);
    build(p);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i * 64], 10) << "row " << i;
}

/* (62, 31, 10) at level 32 is (31, 15, 5) with truncating division; rounding
   would give (31, 16, 5), an entry with a lower index. */
TEST_F(FogTable, LevelsTruncateTheScaledColour) {
    Palette p;
    fill_palette(p, 63, 0, 63);
    set_entry(p, 3, 31, 16, 5);
    set_entry(p, 9, 31, 15, 5);
    set_entry(p, 20, 62, 31, 10);
    build(p);
    EXPECT_EQ(table[20 * 64 + 32], 9);
    EXPECT_EQ(table[20 * 64 + 63], 20);
}

}  // namespace
