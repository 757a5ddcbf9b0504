/* resize.cpp - stb_image_resize's implementation, compiled here once.
   It is third-party C code written for C compilers, so the warnings this
   project turns on are off for it. */
#include "importer/resize.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

void resize_srgb_linear(const std::uint8_t* in, int in_width, int in_height, int in_stride, std::uint8_t* out,
                        int out_width, int out_height, int out_stride) {
    stbir_resize_uint8_srgb_edgemode(in, in_width, in_height, in_stride, out, out_width, out_height, out_stride, 3,
                                     STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP);
}
