/* remap.h - the picture's pixels as palette indices.

   Each pixel becomes the palette entry nearest to it in 6-bit DAC units
   (the toolkit's exact search, the one the shade table is built with), or,
   dithered, the nearest to it plus the error diffused from its neighbours
   (Floyd-Steinberg): better seen from afar, worse pixel by pixel. */
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

/* Writes 64,000 indices into `indices` for the 320 x 200 8-bit sRGB RGB
   picture `rgb`.  Reads `palette` (all 256 entries, ties to the lowest).
   Rows are shared out among `threads` (importer/parallel.h's run_chunks:
   0 for thread_pool_size()); the indices are the same for any number.
   Dithered, the rows run as a wavefront, each a few pixels behind the
   one above, with every error term added in the order of one pass over
   the picture, so the indices are exactly that pass's. */
void map_to_palette(const std::uint8_t* rgb, const Palette palette, bool dither, std::uint8_t* indices,
                    int threads = 0);
