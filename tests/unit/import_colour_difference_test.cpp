/* CIEDE2000 and sRGB to L*a*b*, on pairs from Sharma, Wu and Dalal's
   published test data and on fixed points of the colour space. */
#include <gtest/gtest.h>

#include "toolkit/colour_difference.h"

namespace {

TEST(ImportColourDifference, PublishedPairs) {
    struct Case {
        Lab x, y;
        double want;
    } cases[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ciede2000(c.x, c.y), c.want, 1e-4);
        EXPECT_NEAR(ciede2000(c.y, c.x), c.want, 1e-4) << "symmetric";
        EXPECT_EQ(ciede2000(c.x, c.x), 0.0);
    }
}

TEST(ImportColourDifference, SrgbFixedPoints) {
    Lab white = srgb_to_lab(255, 255, 255), black = srgb_to_lab(0, 0, 0), grey = srgb_to_lab(119, 119, 119);
    EXPECT_NEAR(white.l, 100, 1e-3);
    EXPECT_NEAR(white.a, 0, 1e-3);
    EXPECT_NEAR(white.b, 0, 1e-3);
    EXPECT_NEAR(black.l, 0, 1e-9);
    EXPECT_NEAR(grey.l, 50, 0.3);   /* sRGB 119 is about mid-grey in lightness */
    Lab red = srgb_to_lab(255, 0, 0);
    EXPECT_NEAR(red.l, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
}

}  // namespace
