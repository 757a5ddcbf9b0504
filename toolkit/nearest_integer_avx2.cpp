/* nearest_integer_avx2.cpp - the sorted walk eight candidates at a time.
   Only this file is compiled for AVX2, and it runs only where the CPU
   reports it (nearest_integer_prepare checks). */
#include "toolkit/nearest_integer_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <climits>

namespace {

/* Per lane, the nearest of the candidates that lane has measured, the
   lower index on a tie. */
struct Lanes {
    __m256i distance;
    __m256i entry;
};

/* `unit`: every weight 1, so no multiplications by them. */
template <bool unit>
inline void measure_block(const NearestIntegerSet& set, const __m256i target[3], const __m256i weight[3], int k,
                          Lanes* lanes) {
    const int at = NearestIntegerSet::lane_pad + k;
    __m256i sum = _mm256_setzero_si256();
    for (int c = 0; c < 3; ++c) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(set.lane_value[c] + at));
        const __m256i d = _mm256_sub_epi32(target[c], v);
        __m256i square = _mm256_mullo_epi32(d, d);
        if (!unit) square = _mm256_mullo_epi32(square, weight[c]);
        sum = _mm256_add_epi32(sum, square);
    }
    const __m256i entry = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(set.lane_index + at));
    const __m256i nearer = _mm256_cmpgt_epi32(lanes->distance, sum);
    const __m256i tie_lower = _mm256_and_si256(_mm256_cmpeq_epi32(lanes->distance, sum),
                                               _mm256_cmpgt_epi32(lanes->entry, entry));
    const __m256i better = _mm256_or_si256(nearer, tie_lower);
    lanes->distance = _mm256_blendv_epi8(lanes->distance, sum, better);
    lanes->entry = _mm256_blendv_epi8(lanes->entry, entry, better);
}

/* The smallest of the eight lanes, in every lane. */
inline __m256i smallest_everywhere(__m256i v) {
    v = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_min_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm256_min_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
}

/* Whether the candidate at sorted place k is provably farther than `best`
   by its key alone. */
inline bool beyond(const NearestIntegerSet& set, std::int64_t key, int k, std::int64_t w, std::int64_t best) {
    const std::int64_t d = set.candidate[k].key - key;
    return d * d > w * best;
}

template <bool unit>
NearestIntegerFound walk(const NearestIntegerSet& set, const std::int32_t target[3], std::int64_t key, int start,
                         std::int64_t bound) {
    __m256i t[3], weight[3];
    for (int c = 0; c < 3; ++c) {
        t[c] = _mm256_set1_epi32(target[c]);
        weight[c] = _mm256_set1_epi32(static_cast<int>(set.weight[c]));
    }
    const std::int64_t w = unit ? 3 : set.weight_sum;
    Lanes lanes{_mm256_set1_epi32(INT_MAX), _mm256_set1_epi32(INT_MAX)};
    /* The sixteen nearest in key first; the pads cover either end. */
    int low = start - 8, high = start + 8;
    measure_block<unit>(set, t, weight, low, &lanes);
    measure_block<unit>(set, t, weight, start, &lanes);
    for (;;) {
        const std::int64_t best =
            std::min<std::int64_t>(bound, _mm256_cvtsi256_si32(smallest_everywhere(lanes.distance)));
        const bool up = high < set.count && !beyond(set, key, high, w, best);
        const bool down = low > 0 && !beyond(set, key, low - 1, w, best);
        if (!up && !down) break;
        if (up) {
            measure_block<unit>(set, t, weight, high, &lanes);
            high += 8;
        }
        if (down) {
            low -= 8;
            measure_block<unit>(set, t, weight, low, &lanes);
        }
    }
    const __m256i smallest = smallest_everywhere(lanes.distance);
    const __m256i at_smallest = _mm256_cmpeq_epi32(lanes.distance, smallest);
    const __m256i entries = _mm256_blendv_epi8(_mm256_set1_epi32(INT_MAX), lanes.entry, at_smallest);
    return {_mm256_cvtsi256_si32(smallest), _mm256_cvtsi256_si32(smallest_everywhere(entries))};
}

}  // namespace

NearestIntegerFound nearest_integer_walk_avx2(const NearestIntegerSet& set, const std::int32_t target[3],
                                              std::int64_t key, int start, std::int64_t bound) {
    const bool unit = set.weight[0] == 1 && set.weight[1] == 1 && set.weight[2] == 1;
    return unit ? walk<true>(set, target, key, start, bound) : walk<false>(set, target, key, start, bound);
}

#endif
