/* vga.h - the emulated VGA: video mode, DAC and what the display shows.

   The DAC works as the real chip: a write index and a component counter;
   after every third data write the index advances by itself; components
   keep their low 6 bits.  Only the program's thread touches it; display
   backends see the DAC in published frames (display_publish.h).  How its
   values look on screen is vga_colours.h. */
#pragma once

#include <cstdint>

struct VgaDacSnapshot {
    std::uint8_t entries[256][3];
    std::uint32_t generation;      /* changes whenever any entry changes */
};

/* The mode the BIOS last set (0x03 at power-on). */
std::uint8_t vga_mode();
void vga_set_mode(std::uint8_t mode);

/* A byte to port 0x3C8 (write index; restarts at red) or 0x3C9 (the next
   component; the index advances after blue and wraps 255 to 0).  Other
   ports are ignored. */
void vga_port_write(std::uint16_t port, std::uint8_t value);

/* Copies all 256 entries and the generation into *out. */
void vga_dac_snapshot(VgaDacSnapshot* out);

/* Changes whenever an entry's value changes (not on writes of the same value). */
std::uint32_t vga_dac_generation();

/* Tests only: text mode, every DAC entry black, write index 0; the DAC
   generation still moves on, so a reader never mistakes the new DAC for
   the old. */
void vga_reset_for_tests();
