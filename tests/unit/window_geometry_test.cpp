/* window_geometry_test.cpp - the window's picture rectangle, pointer mapping,
   scale choice and title, without a display.  The buttons and keys are
   pc_input_test.cpp's and key_translation_test.cpp's. */
#include "display/window_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct RectCase {
    int out_w, out_h;
    WindowRect expected;
};

// The side that limits fills the window, the other follows from 4:3, and the spare pixels are
// halved into margins. At 1920 x 1080 the height limits: 1080 * 4 / 3 is 1440 wide, leaving 480,
// so x is 240. At 1001 x 600 the 201 spare columns leave 100 on the left and 101 on the right.
TEST(WindowGeometry, PictureRectIsTheLargestCentred4By3) {
    const RectCase cases[] = {
        {320, 240, {0, 0, 320, 240}},        /* scale 1 */
        {1280, 960, {0, 0, 1280, 960}},      /* scale 4 */
        {1920, 1080, {240, 0, 1440, 1080}},  /* 16:9 fullscreen: bars left and right */
        {1920, 1200, {160, 0, 1600, 1200}},  /* 16:10 fullscreen */
        {1280, 1024, {0, 32, 1280, 960}},    /* 5:4: bars above and below */
        {800, 1000, {0, 200, 800, 600}},     /* resized tall */
        {1001, 600, {100, 0, 800, 600}},     /* odd margin goes right */
        {641, 480, {0, 0, 640, 480}},
    };
    for (const RectCase& c : cases) {
        WindowRect r = window_picture_rect(c.out_w, c.out_h);
        EXPECT_EQ(r.x, c.expected.x) << c.out_w << "x" << c.out_h;
        EXPECT_EQ(r.y, c.expected.y) << c.out_w << "x" << c.out_h;
        EXPECT_EQ(r.w, c.expected.w) << c.out_w << "x" << c.out_h;
        EXPECT_EQ(r.h, c.expected.h) << c.out_w << "x" << c.out_h;
    }
}

TEST(WindowGeometry, PictureRectFitsAndKeepsTheAspectForAnySize) {
    // Odd steps make both sizes alternate between odd and even, so uneven margins are met too.
    for (int w = 1; w <= 2000; w += 37) {
        for (int h = 1; h <= 1500; h += 29) {
            WindowRect r = window_picture_rect(w, h);
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.w, w) << w << "x" << h;
            ASSERT_LE(r.y + r.h, h) << w << "x" << h;
            // Twice the left margin may miss the spare width by one when that is odd: 201 - 2 *
            // 100 is 1. Either side may hold the odd pixel here; the table above fixes it to the
            // right.
            ASSERT_LE(std::abs((w - r.w) - 2 * r.x), 1) << "not centred: " << w << "x" << h;
            ASSERT_LE(std::abs((h - r.h) - 2 * r.y), 1) << "not centred: " << w << "x" << h;
            // Without this a smaller centred 4:3 rectangle would pass the other checks.
            ASSERT_TRUE(r.w == w || r.h == h) << "not the largest: " << w << "x" << h;
            /* 4:3 to within the rounding of one pixel. */
            ASSERT_LE(std::abs(r.w * 3 - r.h * 4), 4) << w << "x" << h;
        }
    }
}

// px and py count from the window's corner, not the rectangle's, so they may lie in a bar or
// outside the window.
struct PointCase {
    WindowRect rect;
    int px, py;
    int driver_x, driver_y;
};

// The expected units take a pixel at its centre, scale its offset in the rectangle to 640 x 200
// and round down: in the 320-wide rectangle pixel 160 gives 160.5 * 640 / 320 = 321, and in the
// 1080-high one row 500 gives 500.5 * 200 / 1080 = 92.
TEST(WindowGeometry, PixelsMapToDriverUnits) {
    const WindowRect scale2{0, 0, 640, 480}, scale4{0, 0, 1280, 960};
    const WindowRect wide{240, 0, 1440, 1080}, tall{0, 200, 800, 600}, small{0, 0, 320, 240};
    const PointCase cases[] = {
        {scale2, 0, 0, 0, 0},
        {scale2, 1, 1, 1, 0},          /* one pixel is one unit across */
        {scale2, 1, 2, 1, 1},          /* 2.4 pixels a unit down */
        {scale2, 639, 479, 639, 199},
        {scale2, 320, 240, 320, 100},
        {scale4, 1, 4, 0, 0},          /* 2 pixels a unit across, 4.8 down */
        {scale4, 2, 5, 1, 1},
        {scale4, 1279, 959, 639, 199},
        {scale4, 640, 480, 320, 100},
        {wide, 0, 500, 0, 92},         /* the left bar clamps to the left edge */
        {wide, 239, 500, 0, 92},
        {wide, 240, 500, 0, 92},
        {wide, 1679, 500, 639, 92},
        {wide, 1680, 500, 639, 92},    /* the right bar */
        {wide, 1919, 1079, 639, 199},
        {tall, 400, 0, 320, 0},        /* the top bar */
        {tall, 400, 199, 320, 0},
        {tall, 400, 200, 320, 0},
        {tall, 400, 799, 320, 199},
        {tall, 400, 999, 320, 199},    /* the bottom bar */
        {small, 319, 239, 639, 199},
        {small, 160, 120, 321, 100},   /* two units a pixel: the centre's unit */
        {scale2, -50, -50, 0, 0},      /* outside the window while a button is held */
        {scale2, 5000, 5000, 639, 199},
    };
    for (const PointCase& c : cases) {
        // No case expects -1, so an output that is never written fails.
        int x = -1, y = -1;
        window_pixel_to_driver(c.rect, c.px, c.py, &x, &y);
        EXPECT_EQ(x, c.driver_x) << "pixel " << c.px << "," << c.py << " in " << c.rect.w << "x" << c.rect.h;
        EXPECT_EQ(y, c.driver_y) << "pixel " << c.px << "," << c.py << " in " << c.rect.w << "x" << c.rect.h;
    }
}

TEST(WindowGeometry, MappingCoversEveryUnitInOrder) {
    const WindowRect rects[] = {{0, 0, 640, 480}, {0, 0, 1280, 960}, {240, 0, 1440, 1080}, {0, 32, 1280, 960},
                                {3, 7, 1001, 751}};
    // Each rectangle is at least 640 x 200, so every unit can have a pixel. Each axis is swept on
    // its own, five pixels past both edges to take in the clamp.
    for (const WindowRect& r : rects) {
        int last_x = 0, last_y = 0;
        bool seen_x[640] = {}, seen_y[200] = {};
        for (int p = r.x - 5; p < r.x + r.w + 5; ++p) {
            int x, y;
            window_pixel_to_driver(r, p, r.y, &x, &y);
            // last_x starts at 0, so a negative unit stops the test here before it can index
            // seen_x.
            ASSERT_GE(x, last_x) << "x runs backwards at pixel " << p;
            last_x = x;
            seen_x[x] = true;
        }
        for (int p = r.y - 5; p < r.y + r.h + 5; ++p) {
            int x, y;
            window_pixel_to_driver(r, r.x, p, &x, &y);
            ASSERT_GE(y, last_y) << "y runs backwards at pixel " << p;
            last_y = y;
            seen_y[y] = true;
        }
        for (int u = 0; u < 640; ++u) ASSERT_TRUE(seen_x[u]) << "unit x " << u << " unreachable in width " << r.w;
        for (int u = 0; u < 200; ++u) ASSERT_TRUE(seen_y[u]) << "unit y " << u << " unreachable in height " << r.h;
    }
}

TEST(WindowGeometry, WarpPixelReadsBackAsTheSameUnits) {
    /* Where function 4 puts the pointer must read back as that place. */
    const WindowRect exact[] = {{0, 0, 640, 480}, {0, 0, 1280, 960}, {240, 0, 1440, 1080}, {0, 32, 1280, 960},
                                {3, 7, 1001, 751}};
    for (const WindowRect& r : exact) {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 640; ++x) {
                int px, py, bx, by;
                window_driver_to_pixel(r, x, y, &px, &py);
                // Checked before reading back because window_pixel_to_driver clamps: a pixel left
                // of the rectangle would still read as unit 0 and hide the error.
                ASSERT_GE(px, r.x);
                ASSERT_LT(px, r.x + r.w);
                window_pixel_to_driver(r, px, py, &bx, &by);
                ASSERT_EQ(bx, x) << "in width " << r.w;
                ASSERT_EQ(by, y) << "in height " << r.h;
            }
        }
    }
    /* A window narrower than 640 pixels holds two units a pixel: the nearest. */
    const WindowRect small{0, 0, 320, 240};
    // 320 columns cannot tell 640 units apart, so x may come back one off: column 160 reads as
    // 321, never as 320. The 240 rows are enough for 200 units, so y must return exactly.
    for (int x = 0; x < 640; ++x) {
        int px, py, bx, by;
        window_driver_to_pixel(small, x, 100, &px, &py);
        window_pixel_to_driver(small, px, py, &bx, &by);
        ASSERT_LE(std::abs(bx - x), 1) << x;
        ASSERT_EQ(by, 100);
    }
}

// Scale n is a picture of 320n x 240n, and the smaller whole quotient decides: 1920 x 1080 gives 6
// across and 4 down, so 4. Sizes too small for scale 1, even 0 x 0, still give 1.
TEST(WindowGeometry, DefaultScaleIsTheLargestThatFits) {
    const struct {
        int w, h, scale;
    } cases[] = {
        {1280, 1024, 4}, {1920, 1080, 4}, {1920, 1050, 4}, {1920, 1200, 5}, {2560, 1440, 6},
        {3840, 2160, 9}, {1024, 768, 3},  {800, 600, 2},   {639, 480, 1},   {300, 200, 1},
        {0, 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(window_default_scale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// Each factor is the rectangle's side over the picture's 320 or 200, rounded up to cover it: 1440
// / 320 = 4.5 gives 5. A texture limit caps it, rounded down: 2048 / 320 gives 6 where 9 was
// wanted. A limit of 0 counts as none, and the factor stays at least 1.
TEST(WindowGeometry, UpscaleFactorsCoverTheRectangleWithinTextureLimits) {
    const struct {
        WindowRect rect;
        int max_w, max_h;
        int fx, fy;
    } cases[] = {
        {{0, 0, 1280, 960}, 16384, 16384, 4, 5},
        {{0, 0, 320, 240}, 16384, 16384, 1, 2},
        {{240, 0, 1440, 1080}, 16384, 16384, 5, 6},
        {{0, 0, 100, 75}, 16384, 16384, 1, 1},      /* never below the picture itself */
        {{0, 0, 2880, 2160}, 2048, 2048, 6, 10},    /* the renderer's limit */
        {{0, 0, 2880, 2160}, 0, 0, 9, 11},          /* no limit known */
        {{0, 0, 2880, 2160}, 100, 100, 1, 1},
    };
    for (const auto& c : cases) {
        int fx = 0, fy = 0;
        window_upscale_factors(c.rect, c.max_w, c.max_h, &fx, &fy);
        EXPECT_EQ(fx, c.fx) << c.rect.w << "x" << c.rect.h << " max " << c.max_w;
        EXPECT_EQ(fy, c.fy) << c.rect.w << "x" << c.rect.h << " max " << c.max_h;
    }
}

// A rate of 0 is a real count and is shown; -1 leaves the text alone. With the flag off the rate
// is ignored, even 4321.
TEST(WindowGeometry, TitleShowsTheFrameRateOnlyWhenAsked) {
    const struct {
        const char* text;
        bool with_frame_rate;
        int fps;
        const char* title;
    } cases[] = {
        {"Quorvel \u2014 move", true, 4321, "Quorvel \u2014 move \u2014 4321 fps"},
        {"Harnex", true, 0, "Harnex \u2014 0 fps"},
        {"Quorvel", true, -1, "Quorvel"},   /* nothing counted yet */
        {"Quorvel \u2014 move", false, 4321, "Quorvel \u2014 move"},
        {"Harnex", false, 0, "Harnex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_title(c.text, c.with_frame_rate, c.fps), c.title) << c.text << " " << c.fps;
}

}  // namespace
