/* app_icon_test.cpp - the programs' icon at every size it is drawn at:
   transparent beyond the plate's rounded corners, opaque within, the lit
   Q well apart from the plate around it and in its hole (so it reads at
   16 pixels), the same bytes each time, and sizes out of range refused. */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/app_icon.h"

namespace {

struct Icon {
    int size;
    std::vector<std::uint8_t> rgba;
    /* The pixel under icon point (u, v), 0..1 across and down. */
    const std::uint8_t* at(double u, double v) const {
        int x = static_cast<int>(u * size), y = static_cast<int>(v * size);
        return &rgba[4 * (static_cast<std::size_t>(y) * size + x)];
    }
    double brightness(double u, double v) const {
        const std::uint8_t* p = at(u, v);
        return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
    }
};

Icon drawn(int size) {
    Icon icon{size, std::vector<std::uint8_t>(4 * static_cast<std::size_t>(size) * size, 0xA5)};
    EXPECT_TRUE(draw_app_icon(size, icon.rgba.data())) << size;
    return icon;
}

TEST(AppIcon, EverySizeIsARoundedPlateWithALegibleQ) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        Icon icon = drawn(size);
        EXPECT_LT(icon.at(0, 0)[3], 32) << size << ": the corner is not cut";
        EXPECT_LT(icon.at(0.999, 0.999)[3], 32) << size;
        EXPECT_EQ(icon.at(0.5, 0.5)[3], 255) << size << ": the plate is not opaque";
        EXPECT_EQ(icon.at(0.5, 0.06)[3], 255) << size;
        /* The ring's left and right sides, lit and far from the light, each
           well brighter than the hole and the plate outside the ring. */
        double hole = icon.brightness(0.5, 0.47);
        double plate = icon.brightness(0.92, 0.2);
        for (double ring : {icon.brightness(0.22, 0.47), icon.brightness(0.78, 0.47)}) {
            EXPECT_GT(ring, hole + 0.3) << size << ": ring " << ring << ", hole " << hole;
            EXPECT_GT(ring, plate + 0.3) << size << ": ring " << ring << ", plate " << plate;
        }
        EXPECT_EQ(drawn(size).rgba, icon.rgba) << size << ": two drawings differ";
    }
}

TEST(AppIcon, SizesOutOfRangeAreRefusedAndWriteNothing) {
    for (int size : {app_icon_smallest - 1, 0, -16, app_icon_largest + 1}) {
        std::vector<std::uint8_t> rgba(64, 0x5A);
        EXPECT_FALSE(draw_app_icon(size, rgba.data())) << size;
        EXPECT_EQ(rgba, std::vector<std::uint8_t>(64, 0x5A)) << size;
    }
    EXPECT_FALSE(draw_app_icon(64, nullptr));
}

}  // namespace
