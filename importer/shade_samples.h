/* shade_samples.h - the colours the demo will be asked to show.

   Under the light a pixel of colour o is shown at level l as o * (l + 1) /
   128 below 128 and o + (255 - o) * (l - 128) / 128 from 128 on (the shade
   table's own rule).  The samples are every pixel at every level, weighted
   by how often that level is shown, plus the pixel itself at a weight of
   its own, so the unlit picture stays good as well.  They are gathered into
   cells of 4 x 4 x 4 8-bit values with exact integer sums, so the result
   does not depend on order or threads, and each cell becomes one weighted
   point at the mean of its samples. */
#pragma once

#include <cstdint>
#include <vector>

/* Weighted points in 8-bit sRGB units (0..255 floats). */
struct WeightedPoints {
    std::vector<float> red, green, blue;
    std::vector<double> weight;   /* > 0 */
};

/* The samples of `pixels` RGB pixels at `rgb` (3 bytes each): level l with
   weight level_counts[l] / sum of counts, the pixel itself with weight
   `photo_weight` (both per pixel).  Points come in cell order, the same
   for any number of `threads` (importer/parallel.h's run_chunks: 0 for
   thread_pool_size()).  Reads only its arguments. */
WeightedPoints gather_shade_samples(const std::uint8_t* rgb, int pixels, const std::uint64_t level_counts[256],
                                    double photo_weight, int threads = 0);

/* The shade of 8-bit value o at level l (0..255), in 1/128 units of an
   8-bit value: o * (l + 1) below 128, o * 128 + (255 - o) * (l - 128) from
   128 on. */
inline int shade_value_128ths(int o, int level) {
    return level < 128 ? o * (level + 1) : o * 128 + (255 - o) * (level - 128);
}
