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

void render_relief_rows_avx2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back) {
    const int mx = std::min<int>(mouse_x, relief_mouse_limit), my = std::min<int>(mouse_y, relief_mouse_limit);
    const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i top = _mm256_set1_epi16(255);
    alignas(32) std::uint16_t index[320];
    for (int y = 1; y <= 197; ++y) {
        const std::uint8_t* h = height + 320 * y;
        const __m256i v_offset = _mm256_set1_epi16(static_cast<short>(my - y + 128));
        for (int x = 0; x < 320; x += 16) {
            __m256i u_offset = _mm256_sub_epi16(_mm256_set1_epi16(static_cast<short>(mx + 128 - x)), lane);
            __m256i u = _mm256_add_epi16(_mm256_sub_epi16(widen(h + x + 1), widen(h + x - 1)), u_offset);
            __m256i v = _mm256_add_epi16(_mm256_sub_epi16(widen(h + x + 320), widen(h + x - 320)), v_offset);
            u = _mm256_min_epu16(u, top);
            v = _mm256_min_epu16(v, top);
            _mm256_store_si256(reinterpret_cast<__m256i*>(index + x), _mm256_or_si256(_mm256_slli_epi16(v, 8), u));
        }
        const std::uint8_t* c = colour + 320 * y;
        std::uint8_t* out = back + 320 * y;
        for (int x = 0; x < 320; ++x) out[x] = shade[c[x] << 8 | light[index[x]]];
    }
}

#else

void render_relief_rows_avx2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back) {
    render_relief_rows_portable(height, colour, light, shade, mouse_x, mouse_y, back);
}

#endif
