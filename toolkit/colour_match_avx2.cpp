/* colour_match_avx2.cpp - the search estimates eight entries at a time with
   AVX2.  Only this file is compiled for AVX2, and it runs only where the
   CPU reports it (simd_path_available). */
#include <limits>

#include "toolkit/colour_match_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

// Serves both for entries against the query and for box gaps; the sign of a difference drops out
// in the square. The sum is single precision, so it only selects candidates and never decides the
// winner.
inline __m256 squared_distance(__m256 dr, __m256 dg, __m256 db) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dr, dr), _mm256_mul_ps(dg, dg)), _mm256_mul_ps(db, db));
}

// Folds eight lanes to four, then to two, then to one. Lanes 5 3 9 7 | 4 8 2 6 become 4 3 2 6;
// swapping neighbours gives 3 3 2 2, and swapping halves leaves 2 in lane 0.
inline float smallest_lane(__m256 m8) {
    __m128 m = _mm_min_ps(_mm256_castps256_ps128(m8), _mm256_extractf128_ps(m8, 1));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtss_f32(m);
}

// Bit i is set when values[i] <= limit. Equality must count, or the smallest estimate could miss
// its own threshold. `values` must be 32-byte aligned for the load.
inline unsigned lanes_at_most(const float* values, __m256 limit) {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(_mm256_load_ps(values), limit, _CMP_LE_OQ)));
}

}  // namespace

std::uint8_t nearest_flat_avx2(const FlatPalette& palette, float red, float green, float blue) {
    // A NaN or infinite query would make every estimate NaN or infinite, and no lane would pass
    // the threshold, leaving no candidates.
    if (!query_in_estimate_range(red, green, blue)) return exact_scan_of_all(palette, red, green, blue);
    alignas(32) float estimate[256];
    const __m256 r = _mm256_set1_ps(red), g = _mm256_set1_ps(green), b = _mm256_set1_ps(blue);
    // One minimum per half of each sixteen entries, merged after the loop, so neither has to wait
    // for the other within a round.
    __m256 smallest0 = _mm256_set1_ps(search_infinity), smallest1 = smallest0;
    for (int k = 0; k < 256; k += 16) {
        __m256 e0 = squared_distance(_mm256_sub_ps(_mm256_load_ps(palette.red + k), r),
                                     _mm256_sub_ps(_mm256_load_ps(palette.green + k), g),
                                     _mm256_sub_ps(_mm256_load_ps(palette.blue + k), b));
        __m256 e1 = squared_distance(_mm256_sub_ps(_mm256_load_ps(palette.red + k + 8), r),
                                     _mm256_sub_ps(_mm256_load_ps(palette.green + k + 8), g),
                                     _mm256_sub_ps(_mm256_load_ps(palette.blue + k + 8), b));
        _mm256_store_ps(estimate + k, e0);
        _mm256_store_ps(estimate + k + 8, e1);
        smallest0 = _mm256_min_ps(smallest0, e0);
        smallest1 = _mm256_min_ps(smallest1, e1);
    }
    // The threshold needs the minimum of all 256 estimates, hence the stored estimates and a
    // second pass. A smallest estimate of 100 gives about 100.0004: near ties stay in, 101 is
    // dropped.
    const __m256 threshold = _mm256_set1_ps(candidate_threshold(smallest_lane(_mm256_min_ps(smallest0, smallest1))));
    std::uint64_t candidates[4] = {};
    // k is a multiple of 8, so a mask never straddles two words: k = 72 fills bits 8 to 15 of word
    // 1. The mask is widened first because the shift reaches 56.
    for (int k = 0; k < 256; k += 8) candidates[k / 64] |= std::uint64_t{lanes_at_most(estimate + k, threshold)} << (k % 64);
    return exact_scan_of_candidates(palette, candidates, red, green, blue);
}

std::uint8_t nearest_blocked_avx2(const BlockedPalette& palette, float red, float green, float blue, int hint) {
    if (!query_in_estimate_range(red, green, blue)) return exact_scan_of_all(palette.flat, red, green, blue);
    const __m256 r = _mm256_set1_ps(red), g = _mm256_set1_ps(green), b = _mm256_set1_ps(blue);
    const __m256 zero = _mm256_setzero_ps();
    // `hint` is a palette index, so it is looked up in the flat arrays, not by slot. At squared
    // distance 400 the limit is about 400.0015: a box 20 away on one axis stays open, one 21 away
    // (441) is skipped. Without a hint, infinity opens every block.
    float known = hint >= 0 ? block_skip_threshold(exact_squared_distance(palette.flat, hint, red, green, blue))
                            : std::numeric_limits<float>::infinity();
    const __m256 skip = _mm256_set1_ps(known);
    std::uint32_t open = 0;
    for (int block = 0; block < palette.blocks; block += 8) {
        // The gap from the query to the box on one axis. For a box from 40 to 60, a query of 30
        // gives 10 and 65 gives 5. At 50 both differences are -10; without the clamp to zero they
        // would square to 100 and push away a box the query is inside.
        __m256 dr = _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(_mm256_load_ps(palette.low_red + block), r),
                                                _mm256_sub_ps(r, _mm256_load_ps(palette.high_red + block))),
                                  zero);
        __m256 dg = _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(_mm256_load_ps(palette.low_green + block), g),
                                                _mm256_sub_ps(g, _mm256_load_ps(palette.high_green + block))),
                                  zero);
        __m256 db = _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(_mm256_load_ps(palette.low_blue + block), b),
                                                _mm256_sub_ps(b, _mm256_load_ps(palette.high_blue + block))),
                                  zero);
        alignas(32) float bound[8];
        _mm256_store_ps(bound, squared_distance(dr, dg, db));
        open |= lanes_at_most(bound, skip) << block;
    }
    // Boxes are tested in eights, so lanes past the last block may have set bits; 29 blocks keep
    // bits 0 to 28. The case of 32 is separate because shifting a 32-bit value by 32 is undefined.
    open &= palette.blocks == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << palette.blocks) - 1;

    // Filled only for open blocks, so the selection below must walk the same `open` bits; the
    // other slots are uninitialised.
    alignas(32) float estimate[256];
    __m256 smallest = _mm256_set1_ps(search_infinity);
    for (std::uint32_t bits = open; bits != 0; bits &= bits - 1) {
        int slot = __builtin_ctz(bits) * 8;
        __m256 e = squared_distance(_mm256_sub_ps(_mm256_load_ps(palette.red + slot), r),
                                    _mm256_sub_ps(_mm256_load_ps(palette.green + slot), g),
                                    _mm256_sub_ps(_mm256_load_ps(palette.blue + slot), b));
        _mm256_store_ps(estimate + slot, e);
        smallest = _mm256_min_ps(smallest, e);
    }
    const __m256 threshold = _mm256_set1_ps(candidate_threshold(smallest_lane(smallest)));
    std::uint64_t candidates[4] = {};
    for (std::uint32_t bits = open; bits != 0; bits &= bits - 1) {
        int slot = __builtin_ctz(bits) * 8;
        for (unsigned lanes = lanes_at_most(estimate + slot, threshold); lanes != 0; lanes &= lanes - 1) {
            // Slots are grouped by nearness, not index order. Mapping back to palette indices lets
            // the exact scan go lowest index first, which settles ties; padded slots merely set
            // the same bit again.
            int k = palette.entry[slot + __builtin_ctz(lanes)];
            candidates[k / 64] |= std::uint64_t{1} << (k % 64);
        }
    }
    return exact_scan_of_candidates(palette.flat, candidates, red, green, blue);
}

#else

// Other processors keep the same entry points, so callers need no conditional code of their own.
std::uint8_t nearest_flat_avx2(const FlatPalette& palette, float red, float green, float blue) {
    return nearest_flat_portable(palette, red, green, blue);
}

std::uint8_t nearest_blocked_avx2(const BlockedPalette& palette, float red, float green, float blue, int hint) {
    return nearest_blocked_portable(palette, red, green, blue, hint);
}

#endif
