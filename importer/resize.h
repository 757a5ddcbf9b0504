/* resize.h - resizing 8-bit sRGB RGB in linear light.

   A thin wrapper over stb_image_resize, whose implementation is compiled
   in resize.cpp alone. */
#pragma once

#include <cstdint>

/* Resizes the in_width x in_height RGB block at `in` (row stride
   in_stride bytes) into the out_width x out_height block at `out` (row
   stride out_stride), filtering in linear light with edges clamped.
   Writes only the out block; all sizes >= 1.  Bands of rows are shared
   out among `threads` (0: every core); the bytes do not depend on it.
   Throws std::bad_alloc when the resizer's working memory cannot be had. */
void resize_srgb_linear(const std::uint8_t* in, int in_width, int in_height, int in_stride, std::uint8_t* out,
                        int out_width, int out_height, int out_stride, int threads);
