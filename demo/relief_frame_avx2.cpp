/* relief_frame_avx2.cpp - the frame's table indices sixteen pixels at a time
   with AVX2.  Only this file is compiled for AVX2, and it runs only where
   the CPU reports it. */
#include <algorithm>

#include "demo/relief_frame_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

inline __m256i widen(const std::uint8_t* bytes) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

}  // namespace

void render_relief_span_avx2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mx, int my, int y, int x_begin, int x_end,
                             std::uint8_t* back) {
    const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i top = _mm256_set1_epi16(255);
    /* Per pixel one word: the light map index in the low half, the shade
       row (colour x 256) in the high half. */
    alignas(32) std::uint32_t lookup[surface_width];
    const std::uint8_t* h = height + surface_width * y;
    const std::uint8_t* c = colour + surface_width * y;
    const __m256i v_offset = _mm256_set1_epi16(static_cast<short>(my - y + 128));
    for (int x = x_begin; x < x_end; x += 16) {
        __m256i u_offset = _mm256_sub_epi16(_mm256_set1_epi16(static_cast<short>(mx + 128 - x)), lane);
        __m256i u = _mm256_add_epi16(_mm256_sub_epi16(widen(h + x + 1), widen(h + x - 1)), u_offset);
        __m256i v =
            _mm256_add_epi16(_mm256_sub_epi16(widen(h + x + surface_width), widen(h + x - surface_width)), v_offset);
        u = _mm256_min_epu16(u, top);
        v = _mm256_min_epu16(v, top);
        __m256i light_index = _mm256_or_si256(_mm256_slli_epi16(v, 8), u);
        __m256i shade_row = _mm256_slli_epi16(widen(c + x), 8);
        /* Unpacking pairs lanes within each 128-bit half; the two
           permutes put the eight words of each result in pixel order. */
        __m256i low = _mm256_unpacklo_epi16(light_index, shade_row);
        __m256i high = _mm256_unpackhi_epi16(light_index, shade_row);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lookup + x), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_store_si256(reinterpret_cast<__m256i*>(lookup + x + 8), _mm256_permute2x128_si256(low, high, 0x31));
    }
    std::uint8_t* out = back + surface_width * y;
    for (int x = x_begin; x < x_end; x += 16) {
        const std::uint32_t* w = lookup + x;
        auto pixel = [&](int k) { return shade[(w[k] >> 16) | light[w[k] & 0xFFFF]]; };
        /* Sixteen results gathered in a register and stored at once:
           stores and loads, not arithmetic, bound this loop.  Four
           registers each take every fourth byte so the inserts do not
           wait on one another. */
        __m128i a = _mm_cvtsi32_si128(pixel(0)), b = _mm_cvtsi32_si128(pixel(1) << 8);
        __m128i c2 = _mm_cvtsi32_si128(pixel(2) << 16), d = _mm_cvtsi32_si128(pixel(3) << 24);
        a = _mm_insert_epi8(a, pixel(4), 4), b = _mm_insert_epi8(b, pixel(5), 5);
        c2 = _mm_insert_epi8(c2, pixel(6), 6), d = _mm_insert_epi8(d, pixel(7), 7);
        a = _mm_insert_epi8(a, pixel(8), 8), b = _mm_insert_epi8(b, pixel(9), 9);
        c2 = _mm_insert_epi8(c2, pixel(10), 10), d = _mm_insert_epi8(d, pixel(11), 11);
        a = _mm_insert_epi8(a, pixel(12), 12), b = _mm_insert_epi8(b, pixel(13), 13);
        c2 = _mm_insert_epi8(c2, pixel(14), 14), d = _mm_insert_epi8(d, pixel(15), 15);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c2, d)));
    }
}

#else

void render_relief_span_avx2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mx, int my, int y, int x_begin, int x_end,
                             std::uint8_t* back) {
    render_relief_span_portable(height, colour, light, shade, mx, my, y, x_begin, x_end, back);
}

#endif

void render_relief_rows_avx2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back) {
    const int mx = std::min<int>(mouse_x, relief_mouse_limit), my = std::min<int>(mouse_y, relief_mouse_limit);
    for (int y = relief_first_row; y <= relief_last_row; ++y)
        render_relief_span_avx2(height, colour, light, shade, mx, my, y, 0, surface_width, back);
}
