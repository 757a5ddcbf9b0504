/* colour_match_sse2.cpp - the search estimates four entries at a time with
   SSE2, which every x86-64 CPU has (and WebAssembly SIMD translates). */
#include <limits>

#include "toolkit/colour_match_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// Four-lane counterpart of the AVX2 helper, used for both entry distances and box distances.
inline __m128 squared_distance(__m128 dr, __m128 dg, __m128 db) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(dr, dr), _mm_mul_ps(dg, dg)), _mm_mul_ps(db, db));
}

// Two folds suffice for four lanes: 7 2 9 4 against its swapped neighbours gives 2 2 4 4, and
// against its swapped halves gives 2 in every lane.
inline float smallest_lane(__m128 m) {
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtss_f32(m);
}

// k = 130 sets bit 2 of word 2. The one must be 64 bits wide before the shift, and OR makes
// setting an index twice harmless.
inline void set_candidate(std::uint64_t candidates[4], int k) { candidates[k / 64] |= std::uint64_t{1} << (k % 64); }

}  // namespace

std::uint8_t nearest_flat_sse2(const FlatPalette& palette, float red, float green, float blue) {
    // Must come before any estimate: with a NaN every comparison below is false, and the candidate
    // set would be empty.
    if (!query_in_estimate_range(red, green, blue)) return exact_scan_of_all(palette, red, green, blue);
    alignas(16) float estimate[256];
    const __m128 r = _mm_set1_ps(red), g = _mm_set1_ps(green), b = _mm_set1_ps(blue);
    /* Two running minima, so the loop is not one long chain of minps. */
    __m128 smallest0 = _mm_set1_ps(search_infinity), smallest1 = smallest0;
    // Eight entries a round in two registers; the aligned loads and stores rely on k staying a
    // multiple of 4 and on the arrays' alignment.
    for (int k = 0; k < 256; k += 8) {
        __m128 e0 = squared_distance(_mm_sub_ps(_mm_load_ps(palette.red + k), r),
                                     _mm_sub_ps(_mm_load_ps(palette.green + k), g),
                                     _mm_sub_ps(_mm_load_ps(palette.blue + k), b));
        __m128 e1 = squared_distance(_mm_sub_ps(_mm_load_ps(palette.red + k + 4), r),
                                     _mm_sub_ps(_mm_load_ps(palette.green + k + 4), g),
                                     _mm_sub_ps(_mm_load_ps(palette.blue + k + 4), b));
        _mm_store_ps(estimate + k, e0);
        _mm_store_ps(estimate + k + 4, e1);
        smallest0 = _mm_min_ps(smallest0, e0);
        smallest1 = _mm_min_ps(smallest1, e1);
    }
    // The entry that gave the minimum lies within its own threshold, so at least one candidate
    // reaches the exact scan.
    const __m128 threshold = _mm_set1_ps(candidate_threshold(smallest_lane(_mm_min_ps(smallest0, smallest1))));
    std::uint64_t candidates[4] = {};
    for (int k = 0; k < 256; k += 8) {
        unsigned low = static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(estimate + k), threshold)));
        unsigned high = static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(estimate + k + 4), threshold)));
        // Joins two four-bit masks into one byte, the upper four lanes in bits 4 to 7. At k = 200,
        // lane 0 of `high` is entry 204 and lands on bit 12 of word 3.
        candidates[k / 64] |= std::uint64_t{low | high << 4} << (k % 64);
    }
    return exact_scan_of_candidates(palette, candidates, red, green, blue);
}

// Works in three stages: box distances choose the open blocks, estimates within those give a
// threshold, and the surviving slots become palette indices for the exact scan. A closer hint only
// closes more blocks; it does not change the answer. It must be negative or a valid palette index,
// as it is not checked further.
std::uint8_t nearest_blocked_sse2(const BlockedPalette& palette, float red, float green, float blue, int hint) {
    if (!query_in_estimate_range(red, green, blue)) return exact_scan_of_all(palette.flat, red, green, blue);
    const __m128 r = _mm_set1_ps(red), g = _mm_set1_ps(green), b = _mm_set1_ps(blue);
    const __m128 zero = _mm_setzero_ps();
    // The limit is taken from the exact distance in double, then widened by the margin, so
    // rounding in a box estimate cannot close the block that holds the winner.
    float known = hint >= 0 ? block_skip_threshold(exact_squared_distance(palette.flat, hint, red, green, blue))
                            : std::numeric_limits<float>::infinity();
    const __m128 skip = _mm_set1_ps(known);
    std::uint32_t open = 0;
    for (int block = 0; block < palette.blocks; block += 4) {
        // At most one of the two differences is positive, since low <= high; it is the distance to
        // the nearer face. Inside the box's range on this axis the gap is zero.
        __m128 dr = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(palette.low_red + block), r),
                                          _mm_sub_ps(r, _mm_load_ps(palette.high_red + block))),
                               zero);
        __m128 dg = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(palette.low_green + block), g),
                                          _mm_sub_ps(g, _mm_load_ps(palette.high_green + block))),
                               zero);
        __m128 db = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(palette.low_blue + block), b),
                                          _mm_sub_ps(b, _mm_load_ps(palette.high_blue + block))),
                               zero);
        // Each round adds four bits at position `block`. The cast to unsigned comes before the
        // shift because at block 28 the top lane lands on bit 31, the sign bit of an int.
        open |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmple_ps(squared_distance(dr, dg, db), skip)))
                << block;
    }
    // The last round may test boxes past the count: with 30 blocks it covers 28 to 31, and the
    // mask clears bits 30 and 31. Otherwise the loops below would read slots of blocks that do not
    // exist.
    open &= palette.blocks == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << palette.blocks) - 1;

    alignas(16) float estimate[256];
    __m128 smallest = _mm_set1_ps(search_infinity);
    // Visits set bits from the lowest up, clearing each in turn: open = 0b100100 gives blocks 2
    // and 5, slots 16 and 40. The test for zero also guards __builtin_ctz, which is undefined for
    // 0.
    for (std::uint32_t bits = open; bits != 0; bits &= bits - 1) {
        int slot = __builtin_ctz(bits) * 8;
        __m128 e0 = squared_distance(_mm_sub_ps(_mm_load_ps(palette.red + slot), r),
                                     _mm_sub_ps(_mm_load_ps(palette.green + slot), g),
                                     _mm_sub_ps(_mm_load_ps(palette.blue + slot), b));
        __m128 e1 = squared_distance(_mm_sub_ps(_mm_load_ps(palette.red + slot + 4), r),
                                     _mm_sub_ps(_mm_load_ps(palette.green + slot + 4), g),
                                     _mm_sub_ps(_mm_load_ps(palette.blue + slot + 4), b));
        _mm_store_ps(estimate + slot, e0);
        _mm_store_ps(estimate + slot + 4, e1);
        smallest = _mm_min_ps(smallest, _mm_min_ps(e0, e1));
    }
    // The minimum covers only open blocks, which is enough because a skipped block cannot hold the
    // winner.
    const __m128 threshold = _mm_set1_ps(candidate_threshold(smallest_lane(smallest)));
    std::uint64_t candidates[4] = {};
    for (std::uint32_t bits = open; bits != 0; bits &= bits - 1) {
        int slot = __builtin_ctz(bits) * 8;
        unsigned lanes =
            static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(estimate + slot), threshold))) |
            static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(estimate + slot + 4), threshold))) << 4;
        // A lane number is only a place within the block; `entry` turns it into the palette index
        // that the candidate bits stand for.
        for (; lanes != 0; lanes &= lanes - 1) set_candidate(candidates, palette.entry[slot + __builtin_ctz(lanes)]);
    }
    // Takes the flat palette, since the candidate bits are numbered by palette index rather than
    // by slot.
    return exact_scan_of_candidates(palette.flat, candidates, red, green, blue);
}

#else

// Builds without SSE2 forward to the portable search, which returns the same index.
std::uint8_t nearest_flat_sse2(const FlatPalette& palette, float red, float green, float blue) {
    return nearest_flat_portable(palette, red, green, blue);
}

std::uint8_t nearest_blocked_sse2(const BlockedPalette& palette, float red, float green, float blue, int hint) {
    return nearest_blocked_portable(palette, red, green, blue, hint);
}

#endif
