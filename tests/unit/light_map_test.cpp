/* light_map_test.cpp - the radial light table. */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "demo/demo.h"
#include "reference/reference.h"

namespace {

// Checks a table of 256 by 256 bytes, indexed as row * 256 + column, against a reference function,
// against a second build in another buffer and at chosen entries. Before each test the fixture
// points the shared demo_state at its own vector and builds the table there. Afterwards it clears
// that pointer, since the vector goes away with the fixture.
class LightMap : public ::testing::Test {
protected:
    void SetUp() override {
        map.assign(65536, 0xEE);
        demo_state.light_map = map.data();
        build_light_map();
    }
    void TearDown() override { demo_state.light_map = nullptr; }
    int at(int r, int c) const { return map[r * 256 + c]; }
    std::vector<std::uint8_t> map;
};

TEST_F(LightMap, EveryEntryIsTheExactFloorOfTheRadialFalloff) {
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) ASSERT_EQ(at(r, c), light_level_exact(r, c)) << r << "," << c;
}

/* Any buffer takes the same map, and nothing around it is touched. */
TEST_F(LightMap, IntoAnyBufferTheSameMapAndNothingBeside) {
    constexpr std::size_t margin = 64;
    std::vector<std::uint8_t> buffer(margin + 65536 + margin, 0x5A);
    build_light_map_into(buffer.data() + margin);
    EXPECT_TRUE(std::equal(map.begin(), map.end(), buffer.begin() + margin));
    for (std::size_t i = 0; i < margin; ++i) {
        ASSERT_EQ(buffer[i], 0x5A) << "byte " << i << " before the map";
        ASSERT_EQ(buffer[margin + 65536 + i], 0x5A) << "byte " << i << " after the map";
    }
}

TEST_F(LightMap, TellingEntries) {
    EXPECT_EQ(at(128, 128), 255);
    EXPECT_EQ(at(128, 129), 253);
    EXPECT_EQ(at(129, 128), 253);
    EXPECT_EQ(at(128, 127), 253);
    EXPECT_EQ(at(127, 127), 252);
    EXPECT_EQ(at(64, 128), 127);
    EXPECT_EQ(at(128, 64), 127);
    EXPECT_EQ(at(192, 192), 74);
    EXPECT_EQ(at(128, 0), 0);
    EXPECT_EQ(at(128, 255), 1);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(255, 255), 0);
    // Column 0 lies 128 from the centre at 128, column 255 only 127. So the far edges still get a
    // 1, but just within 11 of the middle: 128 - 11 = 117 to 128 + 11 = 139.
    for (int r = 0; r < 256; ++r) {
        EXPECT_EQ(at(r, 255), r >= 117 && r <= 139 ? 1 : 0) << r;
        EXPECT_EQ(at(255, r), r >= 117 && r <= 139 ? 1 : 0) << r;
        EXPECT_EQ(at(r, 0), 0);
        EXPECT_EQ(at(0, r), 0);
    }
    int brightest = 0;
    for (std::uint8_t v : map) brightest += v == 255;
    EXPECT_EQ(brightest, 1);
}

}  // namespace
