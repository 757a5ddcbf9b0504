/* vga_colours.cpp - DAC values to screen colours. */
#include "machine/vga_colours.h"

#include <cstring>

#include "machine/mode13.h"

// Turns the palette's 6-bit components into opaque 32-bit pixels, and a frame of palette indexes
// into such pixels through the finished table.
void vga_dac_to_argb(const std::uint8_t dac[256][3], std::uint32_t argb[256]) {
    for (int i = 0; i < 256; ++i) {
        std::uint32_t r = vga_dac_to_8bit(dac[i][0] & 0x3F);
        std::uint32_t g = vga_dac_to_8bit(dac[i][1] & 0x3F);
        std::uint32_t b = vga_dac_to_8bit(dac[i][2] & 0x3F);
        argb[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

void vga_dac_to_rgba(const std::uint8_t dac[256][3], std::uint32_t rgba[256]) {
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t bytes[4] = {vga_dac_to_8bit(dac[i][0] & 0x3F), vga_dac_to_8bit(dac[i][1] & 0x3F),
                                       vga_dac_to_8bit(dac[i][2] & 0x3F), 0xFF};
        // Copying bytes puts red first in memory on any byte order, whereas the shifts in
        // vga_dac_to_argb fix the integer's value.
        std::memcpy(&rgba[i], bytes, sizeof bytes);
    }
}

void vga_convert_frame(const std::uint8_t* display, const std::uint32_t argb[256], std::uint32_t* out) {
    // A display byte is 0..255, so it cannot index past the table; out needs room for
    // mode13_pixels values.
    for (std::size_t i = 0; i < mode13_pixels; ++i) out[i] = argb[display[i]];
}
