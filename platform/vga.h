/* vga.h - the emulated VGA: video mode, DAC and what the display shows.

   The DAC works as the real chip: a write index and a component counter;
   after every third data write the index advances by itself; components
   keep their low 6 bits.  The window backend reads the DAC from its own
   thread, so reads and writes of it go through these functions. */
#pragma once

#include <cstdint>

struct VgaDacSnapshot {
    std::uint8_t entries[256][3];
    std::uint32_t generation;      /* changes whenever any entry changes */
};

std::uint8_t vga_mode();
void vga_set_mode(std::uint8_t mode);
void vga_port_write(std::uint16_t port, std::uint8_t value);
void vga_dac_snapshot(VgaDacSnapshot* out);
std::uint32_t vga_dac_generation();
void vga_reset();

/* The 8-bit value a 6-bit DAC component is shown as. */
constexpr std::uint8_t vga_dac_to_8bit(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

/* 256 colours as 0xAARRGGBB for the window's pixels. */
void vga_dac_to_argb(const VgaDacSnapshot& dac, std::uint32_t argb[256]);

/* Display memory through the DAC: 64,000 ARGB pixels, row-major. */
void vga_convert_frame(const std::uint8_t* display, const std::uint32_t argb[256], std::uint32_t* out);
