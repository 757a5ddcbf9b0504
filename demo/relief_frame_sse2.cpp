/* relief_frame_sse2.cpp - the frame's table indices eight pixels at a time
   with SSE2, which every x86-64 CPU has (and WebAssembly SIMD translates). */
#include <algorithm>

#include "demo/relief_frame_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

inline __m128i widen(const std::uint8_t* bytes) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), _mm_setzero_si128());
}

/* The smaller of a and 255 as unsigned 16-bit numbers (SSE2 has no pminuw). */
inline __m128i at_most_255(__m128i a) { return _mm_sub_epi16(a, _mm_subs_epu16(a, _mm_set1_epi16(255))); }

}  // namespace

void render_relief_span_sse2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mx, int my, int y, int x_begin, int x_end,
                             std::uint8_t* back) {
    const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    /* Per pixel one word: the light map index in the low half, the shade
       row (colour x 256) in the high half. */
    alignas(16) std::uint32_t lookup[surface_width];
    const std::uint8_t* h = height + surface_width * y;
    const std::uint8_t* c = colour + surface_width * y;
    const __m128i v_offset = _mm_set1_epi16(static_cast<short>(my - y + 128));
    for (int x = x_begin; x < x_end; x += 8) {
        __m128i u_offset = _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(mx + 128 - x)), lane);
        __m128i u = _mm_add_epi16(_mm_sub_epi16(widen(h + x + 1), widen(h + x - 1)), u_offset);
        __m128i v =
            _mm_add_epi16(_mm_sub_epi16(widen(h + x + surface_width), widen(h + x - surface_width)), v_offset);
        __m128i light_index = _mm_or_si128(_mm_slli_epi16(at_most_255(v), 8), at_most_255(u));
        __m128i shade_row = _mm_slli_epi16(widen(c + x), 8);
        _mm_store_si128(reinterpret_cast<__m128i*>(lookup + x), _mm_unpacklo_epi16(light_index, shade_row));
        _mm_store_si128(reinterpret_cast<__m128i*>(lookup + x + 4), _mm_unpackhi_epi16(light_index, shade_row));
    }
    std::uint8_t* out = back + surface_width * y;
    for (int x = x_begin; x < x_end; x += 16) {
        const std::uint32_t* w = lookup + x;
        auto pixel = [&](int k) { return static_cast<int>(shade[(w[k] >> 16) | light[w[k] & 0xFFFF]]); };
        auto pair = [&](int k) { return pixel(k) | pixel(k + 1) << 8; };
        /* Sixteen results gathered in registers, two at a time, and
           stored at once: memory operations bound this loop. */
        __m128i a = _mm_cvtsi32_si128(pair(0)), b = _mm_cvtsi32_si128(pair(2) << 16);
        a = _mm_insert_epi16(a, pair(4), 2), b = _mm_insert_epi16(b, pair(6), 3);
        a = _mm_insert_epi16(a, pair(8), 4), b = _mm_insert_epi16(b, pair(10), 5);
        a = _mm_insert_epi16(a, pair(12), 6), b = _mm_insert_epi16(b, pair(14), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(a, b));
    }
}

#else

void render_relief_span_sse2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mx, int my, int y, int x_begin, int x_end,
                             std::uint8_t* back) {
    render_relief_span_portable(height, colour, light, shade, mx, my, y, x_begin, x_end, back);
}

#endif

void render_relief_rows_sse2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back) {
    const int mx = std::min<int>(mouse_x, relief_mouse_limit), my = std::min<int>(mouse_y, relief_mouse_limit);
    for (int y = relief_first_row; y <= relief_last_row; ++y)
        render_relief_span_sse2(height, colour, light, shade, mx, my, y, 0, surface_width, back);
}
