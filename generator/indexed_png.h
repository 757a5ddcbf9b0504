/* indexed_png.h - an 8-bit indexed PNG (colour type 3) made without a
   library: its image data goes in stored deflate blocks, so the file is
   larger than a compressed one but any PNG reader takes it, and the page
   makes the same bytes as the native program.  Pure. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/checksums.h"

/* The whole PNG of a `width` x `height` picture (both at least 1) whose
   `width * height` row-major indexes are at `pixels`, with the `colours` (1..256) 8-bit RGB triples at
   `palette_rgb` as its PLTE.  Assumes every index is below `colours`. */
std::vector<std::uint8_t> indexed_png(int width, int height, const std::uint8_t* pixels,
                                      const std::uint8_t* palette_rgb, int colours);
