/* vga_colours_test.cpp - the page's colours (red, green, blue, alpha bytes
   in memory) are the window's ARGB colours, entry for entry. */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "machine/vga_colours.h"

namespace {

TEST(VgaColours, RgbaBytesAreTheArgbColours) {
    std::uint8_t dac[256][3];
    /* Every 6-bit value in every component, and high bits the DAC drops. */
    for (int i = 0; i < 256; ++i) {
        dac[i][0] = static_cast<std::uint8_t>(i);
        dac[i][1] = static_cast<std::uint8_t>(255 - i);
        dac[i][2] = static_cast<std::uint8_t>(i * 7);
    }
    std::uint32_t argb[256], rgba[256];
    vga_dac_to_argb(dac, argb);
    vga_dac_to_rgba(dac, rgba);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &rgba[i], sizeof bytes);
        EXPECT_EQ(bytes[0], (argb[i] >> 16) & 0xFF) << "entry " << i;
        EXPECT_EQ(bytes[1], (argb[i] >> 8) & 0xFF) << "entry " << i;
        EXPECT_EQ(bytes[2], argb[i] & 0xFF) << "entry " << i;
        EXPECT_EQ(bytes[3], 0xFF) << "entry " << i;
        EXPECT_EQ(bytes[0], vga_dac_to_8bit(dac[i][0] & 0x3F)) << "entry " << i;
    }
}

}  // namespace
