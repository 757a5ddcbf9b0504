/* colour_match_exact_test.cpp - the fast colour matching gives exactly the
   index of the exhaustive scan.

   Thousands of palettes of several kinds (random, 8-bit extremes, few
   colours repeated everywhere, lattices and clusters full of equal and
   nearly equal distances) are searched with the queries of blend tables
   toward white, black and other targets, and with random queries, on every
   code path; whole blend tables, shade tables and the progress strip come
   from the public operations with several thread counts.  Every answer is
   compared with the plain scan of reference/. */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "reference/reference.h"
#include "test_support.h"
#include "toolkit/colour_match_internal.h"
#include "toolkit/toolkit.h"

namespace {

/* Unoptimised and sanitised builds run the same checks on fewer palettes. */
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr int scale_down = 16;
#else
constexpr int scale_down = 1;
#endif

struct PaletteValue {
    std::uint8_t entries[256][3];
};

enum class Kind { random_6bit, random_8bit, extremes, few_colours, lattice, cluster, mirrored, count };

const char* kind_name(Kind kind) {
    switch (kind) {
    case Kind::random_6bit: return "random 0..63";
    case Kind::random_8bit: return "random 0..255";
    case Kind::extremes: return "components 0, 1, 62, 63, 254, 255";
    case Kind::few_colours: return "few colours repeated";
    case Kind::lattice: return "lattice";
    case Kind::cluster: return "cluster";
    case Kind::mirrored: return "mirrored pairs";
    case Kind::count: break;
    }
    return "?";
}

PaletteValue make_palette(Kind kind, std::mt19937& rng) {
    PaletteValue p{};
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    switch (kind) {
    case Kind::random_6bit:
        for (auto& e : p.entries)
            for (auto& c : e) c = static_cast<std::uint8_t>(below(64));
        break;
    case Kind::random_8bit:
        for (auto& e : p.entries)
            for (auto& c : e) c = static_cast<std::uint8_t>(below(256));
        break;
    case Kind::extremes: {
        const std::uint8_t values[] = {0, 1, 62, 63, 254, 255};
        for (auto& e : p.entries)
            for (auto& c : e) c = values[below(6)];
        break;
    }
    case Kind::few_colours: {
        std::uint8_t colours[6][3];
        int n = 1 + below(6);
        for (int i = 0; i < n; ++i)
            for (auto& c : colours[i]) c = static_cast<std::uint8_t>(below(64));
        for (auto& e : p.entries) std::memcpy(e, colours[below(n)], 3);
        break;
    }
    case Kind::lattice: {
        /* Whole-number points spaced evenly: queries between them sit at
           equal distances from several entries. */
        int step = 1 + below(9), origin = below(8);
        for (auto& e : p.entries)
            for (auto& c : e) c = static_cast<std::uint8_t>(std::min(255, origin + step * below(8)));
        std::shuffle(std::begin(p.entries), std::end(p.entries), rng);
        break;
    }
    case Kind::cluster: {
        /* Entries within 2 of one centre: distances that differ a little,
           so rounded distances tie although squared distances differ. */
        int centre[3];
        for (int& c : centre) c = 2 + below(60);
        for (auto& e : p.entries)
            for (int c = 0; c < 3; ++c) e[c] = static_cast<std::uint8_t>(centre[c] - 2 + below(5));
        break;
    }
    case Kind::mirrored: {
        /* Pairs symmetric about points, so a query at the midpoint is at
           the same distance from both. */
        for (int i = 0; i < 256; i += 2) {
            for (int c = 0; c < 3; ++c) {
                int mid = below(64), d = below(5);
                p.entries[i][c] = static_cast<std::uint8_t>(std::clamp(mid + d, 0, 255));
                p.entries[i + 1][c] = static_cast<std::uint8_t>(std::clamp(mid - d, 0, 255));
            }
        }
        break;
    }
    case Kind::count: break;
    }
    return p;
}

/* The blended colour of row `i`, step `s`, as the scan's caller forms it. */
void blend_query(const std::uint8_t start[3], const float target[3], int s, float query[3]) {
    for (int c = 0; c < 3; ++c) {
        float from = start[c];
        query[c] = static_cast<float>(from + (static_cast<double>(target[c]) - from) * s * 0.00390625);
    }
}

using BlockedSearch = std::uint8_t (*)(const BlockedPalette&, float, float, float, int);
using FlatSearch = std::uint8_t (*)(const FlatPalette&, float, float, float);

BlockedSearch blocked_search(SimdPath path) {
    switch (path) {
    case SimdPath::portable: return nearest_blocked_portable;
    case SimdPath::sse2:
    case SimdPath::wasm: return nearest_blocked_sse2;
    case SimdPath::avx2: return nearest_blocked_avx2;
    }
    return nullptr;
}

FlatSearch flat_search(SimdPath path) {
    switch (path) {
    case SimdPath::portable: return nearest_flat_portable;
    case SimdPath::sse2:
    case SimdPath::wasm: return nearest_flat_sse2;
    case SimdPath::avx2: return nearest_flat_avx2;
    }
    return nullptr;
}

std::vector<SimdPath> available_paths() {
    std::vector<SimdPath> paths;
    for (SimdPath path : all_simd_paths)
        if (simd_path_available(path)) paths.push_back(path);
    return paths;
}

/* Runs body(n) for n in [0, count) on half the cores, leaving the rest to
   the tests that run beside this one. */
template <typename Body>
void parallel_for(int count, Body body) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (int n; (n = next.fetch_add(1)) < count;) body(n);
    };
    std::vector<std::thread> threads;
    int helpers = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()) / 2) - 1;
    for (int t = 0; t < helpers; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

/* A whole blend table by the plain scan, rows on all cores. */
std::vector<std::uint8_t> reference_blend_table(const PaletteValue& starts, const PaletteValue& searched,
                                                const float target[3]) {
    std::vector<std::uint8_t> table(65536);
    parallel_for(256, [&](int i) {
        for (int s = 0; s < 256; ++s) {
            float q[3];
            blend_query(starts.entries[i], target, s, q);
            table[i * 256 + s] = nearest_colour_reference(q[0], q[1], q[2], searched.entries);
        }
    });
    return table;
}

/* Restores the toolkit's choices after a test that changes them. */
struct PathAndThreads : ::testing::Test {
    SimdPath saved_path = colour_match_selected_path();
    void TearDown() override {
        colour_match_select_path(saved_path);
        colour_match_set_threads(0);
    }
};

using ColourMatchExact = PathAndThreads;

TEST_F(ColourMatchExact, EveryPathIsChosenWhereTheCpuHasIt) {
    EXPECT_TRUE(simd_path_available(SimdPath::portable));
#if defined(__x86_64__)
    EXPECT_TRUE(simd_path_available(SimdPath::sse2));
    EXPECT_EQ(simd_path_available(SimdPath::avx2), __builtin_cpu_supports("avx2") != 0);
#endif
    SimdPath fastest = available_paths().back();
    EXPECT_EQ(colour_match_selected_path(), fastest);
}

/* The rows of blend tables of thousands of palettes, step by step on every
   path, each step's answer the next step's hint as in make_blend_table. */
TEST_F(ColourMatchExact, BlendQueriesOfThousandsOfPalettesMatchTheScan) {
    const int palettes = 2100 / scale_down;
    const int rows_per_target = 6;
    std::vector<SimdPath> paths = available_paths();
    std::atomic<int> failures{0};
    std::atomic<long> compared{0};
    parallel_for(palettes, [&](int n) {
        std::mt19937 rng(1000 + n);
        Kind kind = static_cast<Kind>(n % static_cast<int>(Kind::count));
        PaletteValue p = make_palette(kind, rng);
        static thread_local BlockedPalette blocked;
        prepare_blocked_palette(p.entries, &blocked);
        std::uniform_real_distribution<float> anywhere(-20.0f, 280.0f);
        const float other[3] = {anywhere(rng), anywhere(rng), anywhere(rng)};
        const float targets[][3] = {{63, 63, 63}, {0, 0, 0}, {other[0], other[1], other[2]}};
        for (const auto& target : targets) {
            for (int r = 0; r < rows_per_target; ++r) {
                /* Row 0 and the last row always; the rest at random. */
                int i = r == 0 ? 0 : r == 1 ? 255 : static_cast<int>(rng() % 256);
                /* The shade table searches the even steps alone, each
                   hinted by the answer two steps before. */
                int hint[3] = {i, i, i}, even_hint[3] = {i, i, i};
                for (int s = 0; s < 256; ++s) {
                    float q[3];
                    blend_query(p.entries[i], target, s, q);
                    std::uint8_t expected = nearest_colour_reference(q[0], q[1], q[2], p.entries);
                    for (std::size_t k = 0; k < paths.size(); ++k) {
                        std::uint8_t got = blocked_search(paths[k])(blocked, q[0], q[1], q[2], hint[k]);
                        std::uint8_t flat = flat_search(paths[k])(blocked.flat, q[0], q[1], q[2]);
                        hint[k] = got;
                        std::uint8_t even = expected;
                        if (s % 2 == 0)
                            even_hint[k] = even = blocked_search(paths[k])(blocked, q[0], q[1], q[2], even_hint[k]);
                        if ((got != expected || flat != expected || even != expected) && failures.fetch_add(1) < 10)
                            ADD_FAILURE()
                                << kind_name(kind) << " palette " << n << " path " << simd_path_name(paths[k])
                                << " row " << i << " step " << s << " toward (" << target[0] << ", " << target[1]
                                << ", " << target[2] << "): scan " << int(expected) << ", blocked " << int(got)
                                << ", flat " << int(flat) << ", blocked on even steps " << int(even);
                    }
                    compared.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    });
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(compared.load(), static_cast<long>(palettes) * 3 * rows_per_target * 256);
}

/* Arbitrary single-precision queries, hints far from the answer included,
   and values outside the range the estimates take. */
TEST_F(ColourMatchExact, RandomQueriesMatchTheScan) {
    const int palettes = 1400 / scale_down;
    std::vector<SimdPath> paths = available_paths();
    std::atomic<int> failures{0};
    parallel_for(palettes, [&](int n) {
        std::mt19937 rng(5000 + n);
        Kind kind = static_cast<Kind>(n % static_cast<int>(Kind::count));
        PaletteValue p = make_palette(kind, rng);
        static thread_local BlockedPalette blocked;
        prepare_blocked_palette(p.entries, &blocked);
        std::uniform_real_distribution<float> near(-4.0f, 68.0f), wide(-400.0f, 700.0f);
        const float odd[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(), 3.0e38f, -1.0e7f, 1.0e6f, 2.0e6f,
                             1.0e-40f, -0.0f, 255.5f};
        for (int j = 0; j < 96; ++j) {
            float q[3];
            for (float& c : q) c = j % 3 == 0 ? wide(rng) : near(rng);
            /* Nearly equal components of entries, a little off the lattice. */
            if (j % 7 == 0)
                for (int c = 0; c < 3; ++c) q[c] = p.entries[rng() % 256][c] + (static_cast<int>(rng() % 9) - 4) / 512.0f;
            if (j % 11 == 0) q[rng() % 3] = odd[rng() % (sizeof odd / sizeof odd[0])];
            std::uint8_t expected = nearest_colour_reference(q[0], q[1], q[2], p.entries);
            int hint = static_cast<int>(rng() % 257) - 1;
            for (SimdPath path : paths) {
                std::uint8_t got = blocked_search(path)(blocked, q[0], q[1], q[2], hint);
                std::uint8_t flat = flat_search(path)(blocked.flat, q[0], q[1], q[2]);
                if ((got != expected || flat != expected) && failures.fetch_add(1) < 10)
                    ADD_FAILURE() << kind_name(kind) << " palette " << n << " path " << simd_path_name(path) << " query ("
                                  << q[0] << ", " << q[1] << ", " << q[2] << ") hint " << hint << ": scan "
                                  << int(expected) << ", blocked " << int(got) << ", flat " << int(flat);
            }
        }
    });
    EXPECT_EQ(failures.load(), 0);
}

/* Two entries whose squared distances differ but round to the same
   single-precision distance, the nearer one at the higher index: the scan
   keeps the lower index, which a search on squared distances would miss. */
TEST_F(ColourMatchExact, RoundedDistanceTieKeepsTheLowerIndex) {
    PaletteValue p{};
    const std::uint8_t far_entry[3] = {20, 21, 0}, near_entry[3] = {21, 20, 0};
    /* Every other entry repeats entry 0, so only entries 0 and 1 compete. */
    for (auto& e : p.entries) std::memcpy(e, far_entry, 3);
    std::memcpy(p.entries[1], near_entry, 3);
    auto squared = [](const std::uint8_t* e, const float* q) {
        double sum = 0;
        for (int c = 0; c < 3; ++c) {
            float d = static_cast<float>(e[c]) - q[c];
            sum += static_cast<double>(d) * d;
        }
        return sum;
    };
    /* Just off the midpoint toward entry 1, at heights where the roots of
       the two squared distances round to one single-precision value. */
    float query[3] = {20.5f + 0x1p-19f, 20.5f, 0.0f};
    bool found = false;
    for (int a = 0; a < 256 * 64 && !found; ++a) {
        query[2] = 10.0f + a / 256.0f;
        double far_sq = squared(far_entry, query), near_sq = squared(near_entry, query);
        found = far_sq > near_sq && static_cast<float>(std::sqrt(far_sq)) == static_cast<float>(std::sqrt(near_sq));
    }
    ASSERT_TRUE(found) << "no rounded tie in the search range";
    ASSERT_EQ(nearest_colour_reference(query[0], query[1], query[2], p.entries), 0);

    BlockedPalette blocked;
    prepare_blocked_palette(p.entries, &blocked);
    for (SimdPath path : available_paths()) {
        SCOPED_TRACE(simd_path_name(path));
        EXPECT_EQ(flat_search(path)(blocked.flat, query[0], query[1], query[2]), 0);
        for (int hint : {-1, 0, 1, 200}) EXPECT_EQ(blocked_search(path)(blocked, query[0], query[1], query[2], hint), 0);
        ASSERT_TRUE(colour_match_select_path(path));
        EXPECT_EQ(nearest_colour(query[0], query[1], query[2], p.entries), 0);
    }
}

/* The picture make_blend_table leaves on screen row 100, built from the
   marks in row order over whatever was there. */
std::vector<std::uint8_t> expected_strip(const std::uint8_t* before) {
    std::vector<std::uint8_t> row(before, before + surface_width);
    for (int i = 0; i < 256; ++i) {
        int x = (i + 40) % 256;
        row[x] = static_cast<std::uint8_t>(i);
        row[x + 1] = row[x + 2] = row[x + 3] = 0;
    }
    return row;
}

/* Whole tables from the public operations on every path and several thread
   counts: the even steps of both blend tables (the odd ones untouched),
   the shade table interleaved from them, and the progress strip, for
   palettes of every kind. */
TEST_F(ColourMatchExact, ShadeTablesOfManyPalettesMatchTheScan) {
    reset_pc();
    const int palettes = 84 / (scale_down > 1 ? 12 : 1);
    const int thread_counts[] = {1, 2, 3, 5, 16, 0};
    const float white[3] = {63, 63, 63}, black[3] = {0, 0, 0};
    std::vector<std::uint8_t> shade(65536), expected_shade(65536);
    const std::vector<std::uint8_t> untouched = bytes_of(65536, 5);
    for (int n = 0; n < palettes; ++n) {
        std::mt19937 rng(9000 + n);
        Kind kind = static_cast<Kind>(n % static_cast<int>(Kind::count));
        PaletteValue p = make_palette(kind, rng);
        std::memcpy(toolkit_state.palette, p.entries, sizeof p.entries);
        std::vector<std::uint8_t> white_table = reference_blend_table(p, p, white);
        std::vector<std::uint8_t> black_table = reference_blend_table(p, p, black);
        interleave_shades_reference(white_table.data(), black_table.data(), expected_shade.data());
        for (SimdPath path : available_paths()) {
            SCOPED_TRACE(::testing::Message() << kind_name(kind) << " palette " << n << " path " << simd_path_name(path));
            int threads = thread_counts[(n + static_cast<int>(path)) % 6];
            ASSERT_TRUE(colour_match_select_path(path));
            colour_match_set_threads(threads);
            std::uint8_t* strip = screen + 100 * surface_width;
            for (int x = 0; x < surface_width; ++x) strip[x] = static_cast<std::uint8_t>(x * 7 + n);
            std::vector<std::uint8_t> strip_expected = expected_strip(strip);
            std::vector<std::uint8_t> toward_white(untouched), toward_black(untouched);
            ASSERT_TRUE(make_shade_table(toward_white.data(), toward_black.data(), shade.data()));
            EXPECT_TRUE(toward_white == even_steps_over(white_table, untouched)) << threads << " threads";
            EXPECT_TRUE(toward_black == even_steps_over(black_table, untouched)) << threads << " threads";
            EXPECT_TRUE(shade == expected_shade) << threads << " threads";
            EXPECT_TRUE(std::equal(strip, strip + surface_width, strip_expected.begin())) << threads << " threads";
        }
    }
}

/* make_shade_table searches only the even steps, yet its table is that of
   two whole blend tables from make_blend_table, and so are its marks: on
   palettes full of ties and repeated entries, every path, one thread and
   many. */
TEST_F(ColourMatchExact, ShadeTableIsTheInterleaveOfTwoWholeBlendTables) {
    reset_pc();
    const Kind kinds[] = {Kind::few_colours, Kind::lattice,  Kind::cluster,
                          Kind::mirrored,    Kind::extremes, Kind::random_6bit};
    const int kinds_tried = scale_down > 1 ? 3 : 6;
    std::vector<std::uint8_t> white(65536), black(65536), expected(65536), shade(65536), halves[2] = {white, black};
    std::uint8_t* strip = screen + 100 * surface_width;
    for (int n = 0; n < kinds_tried; ++n) {
        std::mt19937 rng(4400 + n);
        PaletteValue p = make_palette(kinds[n], rng);
        std::memcpy(toolkit_state.palette, p.entries, sizeof p.entries);
        for (SimdPath path : available_paths()) {
            ASSERT_TRUE(colour_match_select_path(path));
            for (int threads : {1, 16}) {
                SCOPED_TRACE(::testing::Message() << kind_name(kinds[n]) << " path " << simd_path_name(path) << ", "
                                                  << threads << " threads");
                colour_match_set_threads(threads);
                std::memset(strip, 0x5A, surface_width);
                make_blend_table(63, 63, 63, white.data(), toolkit_state.palette);
                make_blend_table(0, 0, 0, black.data(), toolkit_state.palette);
                std::vector<std::uint8_t> strip_of_whole(strip, strip + surface_width);
                interleave_shades(white.data(), black.data(), expected.data());
                std::memset(strip, 0x5A, surface_width);
                ASSERT_TRUE(make_shade_table(halves[0].data(), halves[1].data(), shade.data()));
                EXPECT_TRUE(shade == expected);
                EXPECT_TRUE(std::equal(strip, strip + surface_width, strip_of_whole.begin()));
            }
        }
    }
}

/* Rows start from the colours of one palette while the search runs in the
   current palette, toward targets inside and outside the 6-bit range. */
TEST_F(ColourMatchExact, BlendTableFromAnotherPaletteMatchesTheScan) {
    reset_pc();
    const float targets[][3] = {{63, 63, 63}, {255, 0, 128}, {-10.5f, 31.25f, 70.0f}, {0.1f, 0.2f, 0.3f}};
    std::vector<std::uint8_t> out(65536);
    for (int n = 0; n < 4; ++n) {
        std::mt19937 rng(300 + n);
        PaletteValue starts = make_palette(Kind::random_8bit, rng);
        PaletteValue searched = make_palette(n % 2 ? Kind::cluster : Kind::random_6bit, rng);
        std::memcpy(toolkit_state.palette, searched.entries, sizeof searched.entries);
        std::vector<std::uint8_t> expected = reference_blend_table(starts, searched, targets[n]);
        for (SimdPath path : available_paths()) {
            ASSERT_TRUE(colour_match_select_path(path));
            colour_match_set_threads(n + 1);
            make_blend_table(targets[n][0], targets[n][1], targets[n][2], out.data(), starts.entries);
            EXPECT_TRUE(out == expected) << "target " << n << " path " << simd_path_name(path);
        }
    }
}

/* The test's own whole-table helper agrees with the plain blend table, marks
   included, so the comparisons above hold the fast code to the plain one. */
TEST_F(ColourMatchExact, PlainBlendTableAgreesWithTheRowByRowScan) {
    reset_pc();
    std::mt19937 rng(77);
    PaletteValue p = make_palette(Kind::random_6bit, rng);
    std::memcpy(toolkit_state.palette, p.entries, sizeof p.entries);
    std::uint8_t* strip = screen + 100 * surface_width;
    std::memset(strip, 9, 320);
    std::vector<std::uint8_t> strip_expected = expected_strip(strip);
    std::vector<std::uint8_t> plain(65536);
    make_blend_table_reference(63.0f, 63.0f, 63.0f, plain.data(), toolkit_state.palette);
    const float white[3] = {63, 63, 63};
    EXPECT_TRUE(plain == reference_blend_table(p, p, white));
    EXPECT_TRUE(std::equal(strip, strip + surface_width, strip_expected.begin()));
}

/* nearest_colour over one palette buffer whose entries change between
   calls: every answer is the scan's of the palette as it is then. */
TEST_F(ColourMatchExact, NearestColourFollowsChangesToThePalette) {
    std::mt19937 rng(4242);
    PaletteValue p = make_palette(Kind::random_6bit, rng);
    std::uniform_real_distribution<float> near(-2.0f, 66.0f);
    for (SimdPath path : available_paths()) {
        ASSERT_TRUE(colour_match_select_path(path));
        for (int change = 0; change < 200; ++change) {
            /* One component of one entry moves onto the query's colour. */
            float q[3] = {near(rng), near(rng), near(rng)};
            int k = static_cast<int>(rng() % 256);
            for (int c = 0; c < 3; ++c) p.entries[k][c] = static_cast<std::uint8_t>(std::clamp(q[c], 0.0f, 63.0f));
            ASSERT_EQ(nearest_colour(q[0], q[1], q[2], p.entries), nearest_colour_reference(q[0], q[1], q[2], p.entries))
                << simd_path_name(path) << " change " << change;
        }
    }
}

/* Palettes small tests single out: the answers the operations promise. */
TEST_F(ColourMatchExact, SpecialPalettesGiveThePromisedAnswers) {
    reset_pc();
    std::vector<std::uint8_t> out(65536);
    PaletteValue zeros{};
    PaletteValue distinct{};
    for (int k = 0; k < 256; ++k)
        distinct.entries[k][0] = static_cast<std::uint8_t>(k), distinct.entries[k][1] = static_cast<std::uint8_t>(k / 4),
        distinct.entries[k][2] = static_cast<std::uint8_t>(255 - k);
    PaletteValue twins = distinct;
    std::memcpy(twins.entries[200], twins.entries[17], 3);
    for (SimdPath path : available_paths()) {
        SCOPED_TRACE(simd_path_name(path));
        ASSERT_TRUE(colour_match_select_path(path));
        colour_match_set_threads(4);

        std::memcpy(toolkit_state.palette, zeros.entries, sizeof zeros.entries);
        make_blend_table(63.0f, 63.0f, 63.0f, out.data(), toolkit_state.palette);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t v) { return v == 0; }));

        std::memcpy(toolkit_state.palette, distinct.entries, sizeof distinct.entries);
        make_blend_table(0.0f, 0.0f, 0.0f, out.data(), toolkit_state.palette);
        for (int i = 0; i < 256; ++i) EXPECT_EQ(out[i * 256], i) << "row " << i;

        std::memcpy(toolkit_state.palette, twins.entries, sizeof twins.entries);
        make_blend_table(63.0f, 63.0f, 63.0f, out.data(), toolkit_state.palette);
        EXPECT_EQ(out[200 * 256], 17);
        EXPECT_EQ(std::count(out.begin(), out.end(), 200), 0);

        /* Farther than 256,000 from every entry: the starting index 0. */
        EXPECT_EQ(nearest_colour(300000.0f, 0.0f, 0.0f, distinct.entries), 0);
        EXPECT_EQ(nearest_colour(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, distinct.entries), 0);
    }
}

}  // namespace
