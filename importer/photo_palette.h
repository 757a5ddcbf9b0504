/* photo_palette.h - a palette made for the photo under the demo's light.

   A palette made for the photo alone covers its colours but not their
   darkened and brightened shades, which is what most pixels are shown at.
   This one is the weighted k-means of the photo's pixels at the levels
   the demo shows (weighted by how often it shows each) plus the photo
   itself, and it keeps what the demo's loader needs: only entries 0..254
   are read from the file, and rows 0, 198 and 199 of the screen are never
   drawn and show entry 0, so 255 colours are chosen, entry 0 is black
   (darkest first) and entry 255 black as well.  Values are 6-bit DAC
   values, each the nearest to what k-means found. */
#pragma once

#include <cstdint>
#include <vector>

#include "importer/kmeans.h"
#include "toolkit/toolkit.h"

/* The weight of the unlit photo beside the lit shades (which weigh 1). */
constexpr double unlit_photo_weight = 0.5;

/* Builds `palette` for the 320 x 200 picture `rgb` (64,000 8-bit sRGB RGB
   pixels) to be lit over the height picture `height` (64,000 bytes).
   Reads only its arguments; the same bytes for any `threads`. */
void build_photo_palette(const std::uint8_t* rgb, const std::uint8_t* height, int threads, Palette palette);

/* The palette from 255 centres in 8-bit units: centre values to the
   nearest 6-bit DAC values, entry 0 black, centres 1..254 sorted from
   darkest to lightest into entries 1..254, entry 255 black.  Assumes
   centres.size() == 255 and centre 0 is black. */
void palette_from_centres(const std::vector<Centre>& centres, Palette palette);

/* The 6-bit DAC value v whose 8-bit display value (v << 2) | (v >> 4)
   is nearest to `value` (0..255; outside values are clamped). */
std::uint8_t nearest_dac_value(float value);
