/* nearest_integer_test.cpp - the sorted walk against the plain scan, on
   palettes with duplicates and ties, under masks, weights, scales, hints
   and the starting-best rule, on every code path the processor has. */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "toolkit/nearest_integer.h"

namespace {

struct ScanCase {
    const char* name;
    int weights[3];
    int scale;
    int levels;   /* channel values 0..levels-1: few levels make many ties */
    bool masked;
    int kept;     /* when masked and above 0: only about this many candidates */
};

/* The paths a set may take here: the portable walk always, AVX2 where the
   processor has it. */
std::vector<SimdPath> walk_paths() {
    std::vector<SimdPath> paths{SimdPath::portable};
    if (simd_path_available(SimdPath::avx2)) paths.push_back(SimdPath::avx2);
    return paths;
}

/* The plain scan: strict less-than from (start_entry, start). */
int scan(const std::uint8_t (*rgb)[3], const bool* candidate, const int w[3], int scale, const std::int32_t t[3],
         std::int64_t start, int start_entry) {
    std::int64_t best = start;
    int index = start_entry;
    for (int j = 0; j < 256; ++j) {
        if (candidate && !candidate[j]) continue;
        std::int64_t d = 0;
        for (int k = 0; k < 3; ++k) d += static_cast<std::int64_t>(w[k]) * (t[k] - scale * rgb[j][k]) * (t[k] - scale * rgb[j][k]);
        if (d < best) best = d, index = j;
    }
    return index;
}

class NearestIntegerPaths : public testing::TestWithParam<SimdPath> {};

TEST_P(NearestIntegerPaths, TheWalkGivesThePlainScansEntry) {
    /* Sets smaller than the sixteen the AVX2 walk measures first, and
       targets whose distances pass 32 bits (the largest weight and scale),
       take its edges. */
    const ScanCase cases[] = {
        {"plain", {1, 1, 1}, 1, 256, false, 0},
        {"few levels, many ties", {1, 1, 1}, 1, 4, false, 0},
        {"Build's weights", {30, 59, 11}, 1, 64, true, 0},
        {"blue heaviest", {1, 0, 7}, 1, 64, true, 0},
        {"one channel only", {0, 0, 3}, 1, 8, false, 0},
        {"scaled by 32", {1, 1, 1}, 32, 256, true, 0},
        {"largest weight and scale", {1024, 1024, 1024}, 256, 256, false, 0},
        {"about ten candidates", {1, 1, 1}, 1, 256, true, 10},
        {"one or two candidates", {30, 59, 11}, 1, 64, true, 1},
        {"about twenty, many ties", {1, 1, 1}, 4, 6, true, 20},
    };
    std::mt19937 random(7);
    for (const ScanCase& c : cases) {
        std::uint8_t rgb[256][3];
        bool candidate[256];
        for (int j = 0; j < 256; ++j) {
            for (int k = 0; k < 3; ++k) rgb[j][k] = static_cast<std::uint8_t>((random() >> 8) % c.levels);
            candidate[j] = !c.masked || (c.kept > 0 ? static_cast<int>((random() >> 8) % 256) < c.kept
                                                    : (random() >> 8) % 3 != 0);
        }
        candidate[0] = !c.masked;   /* a masked search whose lowest entry is not 0 */
        candidate[200] = candidate[200] || c.masked;   /* and never an empty one */
        NearestIntegerSet set;
        nearest_integer_prepare(&set, rgb, 256, c.masked ? candidate : nullptr, c.weights, c.scale, GetParam());
        EXPECT_EQ(set.path, GetParam()) << c.name;
        int lowest = 0;
        while (c.masked && !candidate[lowest]) ++lowest;
        EXPECT_EQ(set.lowest, lowest) << c.name;
        for (int n = 0; n < 4000; ++n) {
            std::int32_t t[3];
            const int span = c.levels * c.scale + 2 * c.scale;
            for (int k = 0; k < 3; ++k) t[k] = static_cast<std::int32_t>((random() >> 4) % span) - c.scale;
            const int hint = static_cast<int>((random() >> 8) % 300) - 44;
            const int expected = scan(rgb, c.masked ? candidate : nullptr, c.weights, c.scale, t, INT64_MAX, 256);
            ASSERT_EQ(nearest_integer(set, t, hint), expected) << c.name << " target " << t[0] << "," << t[1] << "," << t[2];
            ASSERT_EQ(nearest_integer(set, t), expected) << c.name;
            /* Doom's start: twice the target's length, and sometimes a
               distance some entries tie exactly. */
            std::int64_t start = 2 * (static_cast<std::int64_t>(t[0]) * t[0] + static_cast<std::int64_t>(t[1]) * t[1] +
                                      static_cast<std::int64_t>(t[2]) * t[2]);
            if (n % 3 == 0) start = nearest_integer_distance(set, t, expected);
            ASSERT_EQ(nearest_integer_from(set, t, start, hint), scan(rgb, c.masked ? candidate : nullptr, c.weights,
                                                                      c.scale, t, start, lowest))
                << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, NearestIntegerPaths, testing::ValuesIn(walk_paths()),
                         [](const testing::TestParamInfo<SimdPath>& info) { return std::string(simd_path_name(info.param)); });

/* The memo gives the search's answer, for targets asked again and for
   targets it cannot hold; one memo per kind of start. */
TEST(NearestInteger, RememberedAnswersAreTheSearchsAnswers) {
    std::mt19937 random(11);
    std::uint8_t rgb[256][3];
    for (auto& entry : rgb)
        for (auto& v : entry) v = static_cast<std::uint8_t>((random() >> 8) % 40);
    const int w[3] = {1, 1, 1};
    NearestIntegerSet set;
    nearest_integer_prepare(&set, rgb, 256, nullptr, w, 1);
    NearestIntegerMemo plain, from;
    for (int n = 0; n < 20000; ++n) {
        /* Few distinct targets, so most are asked again; a few beyond
           what the memo holds. */
        std::int32_t t[3];
        for (auto& v : t) v = static_cast<std::int32_t>((random() >> 8) % 24) * 3 - 8;
        if (n % 50 == 0) t[n % 3] = 900 + n;
        std::int64_t length = 0;
        for (int c = 0; c < 3; ++c) length += static_cast<std::int64_t>(t[c]) * t[c];
        ASSERT_EQ(nearest_integer_remembered(set, &plain, NearestStart::plain, t), nearest_integer(set, t)) << n;
        ASSERT_EQ(nearest_integer_remembered(set, &from, NearestStart::twice_length, t, n % 256),
                  nearest_integer_from(set, t, 2 * length))
            << n;
    }
}

TEST(NearestInteger, AnEmptySetFindsNothing) {
    std::uint8_t rgb[256][3] = {};
    bool none[256] = {};
    const int w[3] = {1, 1, 1};
    NearestIntegerSet set;
    nearest_integer_prepare(&set, rgb, 256, none, w, 1);
    const std::int32_t t[3] = {0, 0, 0};
    EXPECT_EQ(nearest_integer(set, t), -1);
    EXPECT_EQ(nearest_integer_from(set, t, 5), -1);
    EXPECT_EQ(set.lowest, -1);
    /* Fewer entries than 256: only those count. */
    rgb[3][0] = 200;
    nearest_integer_prepare(&set, rgb, 4, nullptr, w, 1);
    const std::int32_t red[3] = {255, 0, 0};
    EXPECT_EQ(nearest_integer(set, red), 3);
    EXPECT_EQ(set.count, 4);
}

}  // namespace
