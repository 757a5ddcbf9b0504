/* light_levels.h - how often the demo shows each light level.

   The demo picks a pixel's level from its light map by the height
   picture's slope there and the pixel's offset from the light.  Counting
   the levels over every drawn pixel (rows 1..197) for lights spread evenly
   over the screen says how much each shade of a colour is seen, which is
   what the palette is weighted by. */
#pragma once

#include <cstdint>

/* Counts into counts[0..255] the level of every pixel of rows 1..197 for
   lights at the centres of the cells of a 20 x 20 grid over the 320 x 200
   screen (x = 16 i + 8, y = 10 j + 5), with the demo's own light map and
   level rule (build_light_map_into, relief_light_index: each pixel's part
   of the offsets made once, the light's added per light).  Reads 64,000
   height bytes (row stride 320).  The counts do not depend on `threads`
   (importer/parallel.h's run_chunks: 0 for thread_pool_size()). */
void count_shown_levels(const std::uint8_t* height, int threads, std::uint64_t counts[256]);
