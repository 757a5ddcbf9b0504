/* vga_colours.h - what the VGA's 6-bit DAC values look like on a modern
   screen.  Pure functions over caller-owned arrays; both the programs (the
   snapshot) and the display backends (which share no data with the
   program) compile them. */
#pragma once

#include <cstdint>

/* The 8-bit value a 6-bit DAC component is shown as: the top bits repeated
   into the bottom, so 0 stays 0 and 63 becomes 255. */
constexpr std::uint8_t vga_dac_to_8bit(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

/* Reads 256 DAC entries (red, green, blue; low 6 bits used), writes them as
   0xFFRRGGBB into argb. */
void vga_dac_to_argb(const std::uint8_t dac[256][3], std::uint32_t argb[256]);

/* The same colours as words whose bytes lie in memory as red, green,
   blue, 255 (a canvas's ImageData), whatever the processor's byte order. */
void vga_dac_to_rgba(const std::uint8_t dac[256][3], std::uint32_t rgba[256]);

/* Reads 64,000 display bytes, writes each one's colour from `argb` (either
   table above) into `out` (64,000 pixels, row-major). */
void vga_convert_frame(const std::uint8_t* display, const std::uint32_t argb[256], std::uint32_t* out);
