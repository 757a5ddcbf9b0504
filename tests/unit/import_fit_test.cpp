/* Fitting a photo to the 4:3 screen, the linear-light resize and the
   height picture. */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <new>

#include "importer/fit.h"
#include "importer/height_picture.h"
#include "importer/parallel.h"
#include "importer/resize.h"

namespace {

TEST(ImportFit, PlacementsForEveryShape) {
    struct Case {
        int w, h;
        FitMode mode;
        FitPlacement want;
    } cases[] = {
        {400, 300, FitMode::crop, {0, 0, 400, 300, 0, 0, 320, 200}},      /* 4:3 already */
        {400, 300, FitMode::pad, {0, 0, 400, 300, 0, 0, 320, 200}},
        {400, 200, FitMode::crop, {66, 0, 267, 200, 0, 0, 320, 200}},     /* 2:1: centre 267 columns */
        {400, 200, FitMode::pad, {0, 0, 400, 200, 0, 33, 320, 133}},      /* bars above and below */
        {300, 400, FitMode::crop, {0, 87, 300, 225, 0, 0, 320, 200}},     /* 3:4: centre 225 rows */
        {300, 400, FitMode::pad, {0, 0, 300, 400, 70, 0, 180, 200}},      /* bars left and right */
        {400, 200, FitMode::stretch, {0, 0, 400, 200, 0, 0, 320, 200}},
        {1, 1, FitMode::crop, {0, 0, 1, 1, 0, 0, 320, 200}},
        {10000, 1, FitMode::crop, {4999, 0, 1, 1, 0, 0, 320, 200}},       /* never an empty part */
        {10000, 1, FitMode::pad, {0, 0, 10000, 1, 0, 99, 320, 1}},
        {1, 10000, FitMode::pad, {0, 0, 1, 10000, 159, 0, 1, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " mode " << static_cast<int>(c.mode));
        FitPlacement p = fit_placement(c.w, c.h, c.mode);
        EXPECT_EQ(p.source_x, c.want.source_x);
        EXPECT_EQ(p.source_y, c.want.source_y);
        EXPECT_EQ(p.source_width, c.want.source_width);
        EXPECT_EQ(p.source_height, c.want.source_height);
        EXPECT_EQ(p.target_x, c.want.target_x);
        EXPECT_EQ(p.target_y, c.want.target_y);
        EXPECT_EQ(p.target_width, c.want.target_width);
        EXPECT_EQ(p.target_height, c.want.target_height);
    }
}

/* 400 x 200: red columns 0..65, green 66..332, blue 333..399, so the
   centred 4:3 cut (267 columns from 66) is exactly the green part. */
Photo three_bands() {
    Photo p;
    p.width = 400;
    p.height = 200;
    p.rgb.resize(400 * 200 * 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            std::uint8_t* q = &p.rgb[(y * 400 + x) * 3];
            q[0] = x < 66 ? 255 : 0;
            q[1] = x >= 66 && x < 333 ? 255 : 0;
            q[2] = x >= 333 ? 255 : 0;
        }
    return p;
}

const std::uint8_t* at(const std::vector<std::uint8_t>& rgb, int x, int y) { return &rgb[(y * 320 + x) * 3]; }

TEST(ImportFit, CropPadAndStretchOnASyntheticPicture) {
    Photo photo = three_bands();
    std::vector<std::uint8_t> out(320 * 200 * 3);

    fit_photo(photo, FitMode::crop, out.data());
    for (int i = 0; i < 64000; ++i) ASSERT_TRUE(out[3 * i] == 0 && out[3 * i + 1] == 255 && out[3 * i + 2] == 0) << i;

    fit_photo(photo, FitMode::pad, out.data());
    for (int x : {0, 160, 319}) {
        EXPECT_EQ(at(out, x, 0)[0] + at(out, x, 0)[1] + at(out, x, 0)[2], 0) << "bar above, column " << x;
        EXPECT_EQ(at(out, x, 199)[0] + at(out, x, 199)[1] + at(out, x, 199)[2], 0) << "bar below";
    }
    EXPECT_EQ(at(out, 5, 100)[0], 255);
    EXPECT_EQ(at(out, 160, 100)[1], 255);
    EXPECT_EQ(at(out, 315, 100)[2], 255);
    EXPECT_EQ(at(out, 160, 33)[1], 255) << "the picture's first row";
    EXPECT_EQ(at(out, 160, 32)[1], 0) << "the last bar row";

    fit_photo(photo, FitMode::stretch, out.data());
    EXPECT_EQ(at(out, 10, 0)[0], 255);
    EXPECT_EQ(at(out, 10, 199)[0], 255);
    EXPECT_EQ(at(out, 310, 100)[2], 255);
    EXPECT_EQ(at(out, 160, 100)[1], 255);
}

/* Fine black and white lines average to half the light, which is sRGB
   188, not the 128 an average of the stored values gives. */
TEST(ImportFit, ResizingAveragesLight) {
    Photo photo;
    photo.width = 1280;
    photo.height = 960;
    photo.rgb.resize(std::size_t(1280) * 960 * 3);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x)
            for (int c = 0; c < 3; ++c) photo.rgb[(std::size_t(y) * 1280 + x) * 3 + c] = (x + y) % 2 ? 255 : 0;
    std::vector<std::uint8_t> out(320 * 200 * 3);
    fit_photo(photo, FitMode::crop, out.data());
    EXPECT_NEAR(at(out, 160, 100)[0], 188, 2);
    EXPECT_NEAR(at(out, 5, 5)[2], 188, 2);
}

TEST(ImportFit, TheBytesDoNotDependOnThreads) {
    Photo photo;
    photo.width = 997;
    photo.height = 611;
    photo.rgb.resize(std::size_t(997) * 611 * 3);
    std::uint32_t state = 12345;
    for (std::uint8_t& v : photo.rgb) v = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    std::vector<std::uint8_t> one(320 * 200 * 3), many(320 * 200 * 3);
    for (FitMode mode : {FitMode::crop, FitMode::pad, FitMode::stretch}) {
        fit_photo(photo, mode, one.data(), 1);
        fit_photo(photo, mode, many.data(), 7);
        EXPECT_TRUE(one == many) << static_cast<int>(mode);
    }
}

/* A piece that runs out of memory on any thread ends the whole run with
   that exception on the calling thread, once every thread has ended:
   what lets the importer report it.  Every piece handed out before it has
   run; on one thread none after it starts. */
TEST(ImportFit, APieceOutOfMemoryReachesTheCaller) {
    for (int threads : {1, 4}) {
        for (int failing : {0, 5, 63}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, piece " << failing << " fails");
            std::vector<std::atomic<int>> runs(64);
            bool caught = false;
            try {
                run_chunks(64, threads, [&](int piece) {
                    runs[static_cast<std::size_t>(piece)].fetch_add(1);
                    if (piece == failing) throw std::bad_alloc();
                });
            } catch (const std::bad_alloc&) {
                caught = true;
            }
            EXPECT_TRUE(caught);
            for (int piece = 0; piece < 64; ++piece) {
                const int count = runs[static_cast<std::size_t>(piece)].load();
                EXPECT_LE(count, 1) << "piece " << piece;
                if (piece <= failing) {
                    EXPECT_EQ(count, 1) << "piece " << piece;
                } else if (threads == 1) {
                    EXPECT_EQ(count, 0) << "piece " << piece;
                }
            }
        }
    }
}

TEST(ImportHeight, LumaAroundSixtyFourAndSmoothed) {
    std::vector<std::uint8_t> rgb(320 * 200 * 3), height(64000);
    for (int i = 0; i < 64000; ++i) rgb[3 * i] = 200, rgb[3 * i + 1] = 100, rgb[3 * i + 2] = 50;
    make_height_picture(rgb.data(), 0.5, 1.5, height.data());
    double y = 0.299 * 200 + 0.587 * 100 + 0.114 * 50;
    for (int i = 0; i < 64000; i += 997) ASSERT_EQ(height[i], std::lround(64 + 0.5 * y)) << i;

    /* Pixel-sized noise: raw it swings by the full amplitude, smoothed far less. */
    for (int i = 0; i < 64000; ++i)
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = ((i % 320) + (i / 320)) % 2 ? 200 : 40;
    auto swing = [&](double sigma) {
        make_height_picture(rgb.data(), 0.5, sigma, height.data());
        int low = 255, high = 0;
        for (int i = 320 * 50; i < 320 * 150; ++i) low = std::min<int>(low, height[i]), high = std::max<int>(high, height[i]);
        return high - low;
    };
    EXPECT_EQ(swing(0), 80);
    EXPECT_LE(swing(1.5), 4);
    /* Relief 4 of white would pass 255: held there. */
    for (std::uint8_t& v : rgb) v = 255;
    make_height_picture(rgb.data(), 4, 0, height.data());
    EXPECT_EQ(height[12345], 255);
}

/* The reduction keeps the fitted part at least twice its target each
   way, and the next one would not; the shape after the turn and the mode
   decide it. */
TEST(ImportFit, ReductionLeavesTwiceTheTarget) {
    struct Case {
        int w, h;
        bool swapped;
        FitMode mode;
        int want;
    } cases[] = {
        {4000, 3000, false, FitMode::crop, 4},    /* 1/8 would cut 500 columns */
        {4000, 3000, true, FitMode::crop, 4},
        {8000, 4000, false, FitMode::crop, 8},
        {3000, 12000, false, FitMode::crop, 4},   /* the 4:3 cut is 3000 wide */
        {3000, 12000, false, FitMode::pad, 8},    /* a narrow column on screen */
        {2560, 1920, false, FitMode::crop, 4},
        {2560, 1920, true, FitMode::crop, 2},     /* turned, the cut is 1920 wide */
        {1279, 800, false, FitMode::stretch, 2},  /* 640 columns, rounded up */
        {1278, 800, false, FitMode::stretch, 1},
        {640, 400, false, FitMode::stretch, 1},
        {1, 1, false, FitMode::pad, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.swapped ? " turned" : "") << " mode "
                                          << static_cast<int>(c.mode));
        const int d = fit_reduction(c.w, c.h, c.swapped, c.mode);
        EXPECT_EQ(d, c.want);
        const int w = (c.swapped ? c.h : c.w) + d - 1, h = (c.swapped ? c.w : c.h) + d - 1;
        const FitPlacement p = fit_placement(w / d, h / d, c.mode);
        if (d > 1) {
            EXPECT_GE(p.source_width, 2 * p.target_width);
            EXPECT_GE(p.source_height, 2 * p.target_height);
        }
    }
}

}  // namespace
