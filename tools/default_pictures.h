/* default_pictures.h - the demo's default pictures, drawn in code.

   A riveted gunmetal plate carrying a bevelled steel-blue panel with the
   program's name embossed in brass, and below it three smaller panels: a
   copper tread plate, a patina-green emblem of concentric rings and a steel
   vent panel.  The colour picture and the height picture come from one
   layout so every material edge is also a relief edge.  Integer arithmetic
   and a fixed-seed hash only, so the bytes are the same on every build.

   The palette is five smooth ramps of 51 entries (gunmetal, steel blue,
   brass, copper, patina), each from near black through its pure hue (entry
   30 of the ramp) toward white; entry 255 is black.  The pictures use
   entries from the middle of each ramp, so the shade table has room to
   darken and to brighten every colour. */
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

struct MaterialRamp {
    const char* name;
    int first;                 /* palette index of the ramp's darkest entry */
    std::uint8_t hue[3];       /* the pure colour, at ramp entry ramp_hue_entry */
};

constexpr int ramp_count = 5;
constexpr int ramp_length = 51;
constexpr int ramp_hue_entry = 30;
extern const MaterialRamp material_ramps[ramp_count];

enum Material { gunmetal, steel, brass, copper, patina };

/* Entries 0..254 as the ramps, 255 black. */
void make_default_palette(Palette palette);

/* The palette index of ramp entry `step` (clamped to the ramp) of `material`. */
std::uint8_t material_colour(Material material, int step);

/* Both 320 x 200 pictures, 64,000 bytes each. */
void draw_default_pictures(std::uint8_t* colour, std::uint8_t* height);
