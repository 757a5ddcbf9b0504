/* vga.cpp - mode register and DAC of the emulated VGA. */
#include "machine/vga.h"

#include <cstring>

namespace {

// Holds the video mode and the palette, which a program fills by writing an index to one port and
// colour bytes to the other. Three bytes complete an entry and move the index on, so consecutive
// entries need only one index write.
struct VgaState {
    std::uint8_t mode = 0x03;
    std::uint8_t dac[256][3] = {};
    std::uint8_t write_index = 0;
    std::uint8_t component = 0;      /* 0 red, 1 green, 2 blue */
    std::uint32_t generation = 0;
};

VgaState vga;

}  // namespace

std::uint8_t vga_mode() { return vga.mode; }

void vga_set_mode(std::uint8_t mode) { vga.mode = mode; }

void vga_port_write(std::uint16_t port, std::uint8_t value) {
    if (port == 0x3C8) {
        vga.write_index = value;
        vga.component = 0;
    } else if (port == 0x3C9) {
        std::uint8_t v = value & 0x3F;
        // The comparison follows the masking: writing 0x7F over a stored 0x3F counts as no change.
        if (vga.dac[vga.write_index][vga.component] != v) {
            vga.dac[vga.write_index][vga.component] = v;
            ++vga.generation;
        }
        if (++vga.component == 3) {
            vga.component = 0;
            ++vga.write_index;   /* wraps from 255 to 0, as on the chip */
        }
    }
}

void vga_dac_snapshot(VgaDacSnapshot* out) {
    std::memcpy(out->entries, vga.dac, sizeof vga.dac);
    out->generation = vga.generation;
}

std::uint32_t vga_dac_generation() {
    return vga.generation;
}

void vga_reset_for_tests() {
    // Taken before the assignment below, which would put the count back to 0.
    std::uint32_t generation = vga.generation + 1;
    vga = VgaState{};
    vga.generation = generation;
}
