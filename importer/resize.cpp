/* resize.cpp - stb_image_resize's implementation, compiled here once.
   It is third-party C code written for C compilers, so the warnings this
   project turns on are off for it. */
#include "importer/resize.h"

#include <algorithm>
#include <new>

#include "importer/parallel.h"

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
                        int out_width, int out_height, int out_stride, int threads) {
    /* Bands of output rows at the whole picture's scale and offset, so each
       band is the same rows the whole resize would give. */
    const int band_rows = 8;
    const int bands = (out_height + band_rows - 1) / band_rows;
    const float x_scale = static_cast<float>(out_width) / in_width;
    const float y_scale = static_cast<float>(out_height) / in_height;
    run_chunks(bands, threads, [&](int band) {
        int first = band * band_rows, rows = std::min(band_rows, out_height - first);
        /* stb_image_resize fails here only for want of working memory. */
        if (!stbir_resize_subpixel(in, in_width, in_height, in_stride, out + std::size_t(first) * out_stride, out_width,
                              rows, out_stride, STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                              STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB,
                              nullptr, x_scale, y_scale, 0.0f, static_cast<float>(first)))
            throw std::bad_alloc();
    });
}
