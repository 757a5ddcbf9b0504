/* block_reduce.h - a picture reduced by whole blocks as its rows arrive.

   For decoders that hand over rows one at a time and have no reduced
   decoding of their own (PNG): each block of d x d pixels becomes the mean
   of its pixels in linear light, rounded back to 8-bit sRGB, so that only
   the reduced picture and one row of sums are held, never the whole
   picture.  The blocks of the last column and row are as wide and tall as
   the picture leaves them (a side of n pixels gives ceil(n / d), as
   libjpeg's DCT scaling does, which fit_reduction in fit.h reckons with).
   A mean in linear light keeps the brightness of fine detail, as the
   resize after it does. */
#pragma once

#include <cstdint>
#include <vector>

struct BlockReduction {
    int width = 0, height = 0;   /* the whole picture's */
    int factor = 1;              /* d */
    int rows_in = 0;             /* rows added so far */
    std::vector<float> sums;     /* linear light, per reduced column and channel */
    std::uint8_t* out = nullptr; /* ceil(width / d) x ceil(height / d) RGB */
};

/* Starts reducing a width x height picture by `factor` (>= 1) into `out`,
   which must hold reduced_side(width, factor) * reduced_side(height,
   factor) * 3 bytes and is written row by row.  Allocates one row of sums
   (throws std::bad_alloc when it cannot). */
void start_block_reduction(BlockReduction* r, int width, int height, int factor, std::uint8_t* out);

/* Adds the next row (`width` 8-bit sRGB RGB pixels) of the picture;
   writes a reduced row into `out` once its last row has come.  At most
   `height` rows in all. */
void add_block_row(BlockReduction* r, const std::uint8_t* rgb);

/* ceil(side / factor). */
inline int reduced_side(int side, int factor) { return (side + factor - 1) / factor; }

/* The whole width x height RGB picture `rgb` reduced by `factor` into
   `out`, as the rows would give it one by one. */
void block_reduce(const std::uint8_t* rgb, int width, int height, int factor, std::uint8_t* out);
