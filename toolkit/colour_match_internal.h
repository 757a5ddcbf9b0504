/* colour_match_internal.h - the pieces of the fast nearest-colour search.

   The search gives exactly the index of the exhaustive scan, by two facts:
   the rounded distance (float)sqrt(q) never decreases as the squared
   distance q grows, so every entry that can win has a q within a few parts
   in 2^22 of the smallest q; and single-precision squares and sums estimate
   every q to within a few parts in 2^24.  So the search estimates q with
   SIMD, keeps the entries whose estimate lies within a safe margin of the
   smallest estimate, and runs the exact scan over just those, in index
   order, which is then the result of the scan over all 256.

   Blend tables search a palette grouped into blocks of 8 nearby entries
   with a bounding box each.  A block whose box lies farther than a known
   squared distance (that of the previous step's answer, with the same
   margin) cannot hold a winner and is skipped whole.

   Each code path (portable C++, SSE2, AVX2) does the estimates and the
   selection; the exact scan over the candidates is shared.  Tests pick a
   path through toolkit/testing.h. */
#pragma once

#include <cstdint>

#include "toolkit/simd_path.h"
#include "toolkit/toolkit.h"

/* The 256 entries as floats, one array per component, in index order. */
struct FlatPalette {
    alignas(32) float red[256];
    alignas(32) float green[256];
    alignas(32) float blue[256];
};

void prepare_flat_palette(const Palette palette, FlatPalette* out);

/* The distinct entries (a repeated entry never wins: its lower twin always
   ties it) in up to 32 blocks of 8 entries near one another.  Slots past
   the last entry of a block repeat that entry. */
struct BlockedPalette {
    FlatPalette flat;
    int blocks;
    alignas(32) float red[256];          /* slot = block * 8 + lane */
    alignas(32) float green[256];
    alignas(32) float blue[256];
    std::uint8_t entry[256];             /* palette index of each slot */
    alignas(32) float low_red[32], high_red[32];
    alignas(32) float low_green[32], high_green[32];
    alignas(32) float low_blue[32], high_blue[32];
};

void prepare_blocked_palette(const Palette palette, BlockedPalette* out);

/* Where a search for the smallest squared distance starts its minimum (and
   a bounding box its bounds, as +/-): above every distance and component
   the searches meet, yet finite, so SIMD minimums and comparisons treat it
   as any other number. */
constexpr float search_infinity = 3.0e38f;

/* Queries whose components all lie within this distance of zero take the
   estimates; anything else (huge, infinite, not a number) the plain scan. */
constexpr float search_component_limit = 1.0e6f;

inline bool query_in_estimate_range(float red, float green, float blue) {
    /* Written so that a NaN fails the test. */
    return red >= -search_component_limit && red <= search_component_limit && green >= -search_component_limit &&
           green <= search_component_limit && blue >= -search_component_limit && blue <= search_component_limit;
}

/* Entries whose estimate is at most this must be checked exactly: a wide
   relative margin over the smallest estimate, plus a small absolute one
   for squares too small for single precision. */
inline float candidate_threshold(float smallest_estimate) {
    return smallest_estimate * (1.0f + 0x1p-18f) + 1.0e-30f;
}

/* The squared distance the scan forms for entry k, in double. */
inline double exact_squared_distance(const FlatPalette& palette, int k, float red, float green, float blue) {
    float dr = palette.red[k] - red;
    float dg = palette.green[k] - green;
    float db = palette.blue[k] - blue;
    return static_cast<double>(dr) * dr + static_cast<double>(dg) * dg + static_cast<double>(db) * db;
}

/* A block whose box has an estimated squared distance above this cannot
   hold a winner when some entry lies at squared distance `known`. */
inline float block_skip_threshold(double known) {
    return static_cast<float>(known * (1.0 + 0x1p-18) + 1.0e-30);
}

/* The exact scan over the entries whose bits are set in `candidates` (bit
   k % 64 of word k / 64 for palette index k), lowest index first. */
std::uint8_t exact_scan_of_candidates(const FlatPalette& palette, const std::uint64_t candidates[4], float red,
                                      float green, float blue);

/* The exact scan over all 256 entries, for queries out of the estimates'
   range. */
std::uint8_t exact_scan_of_all(const FlatPalette& palette, float red, float green, float blue);

/* One search on each code path; the same result on all.  `hint` is any
   palette index (the closer to the answer, the faster), or -1 for none. */
std::uint8_t nearest_flat_portable(const FlatPalette& palette, float red, float green, float blue);
std::uint8_t nearest_flat_sse2(const FlatPalette& palette, float red, float green, float blue);
std::uint8_t nearest_flat_avx2(const FlatPalette& palette, float red, float green, float blue);
std::uint8_t nearest_blocked_portable(const BlockedPalette& palette, float red, float green, float blue, int hint);
std::uint8_t nearest_blocked_sse2(const BlockedPalette& palette, float red, float green, float blue, int hint);
std::uint8_t nearest_blocked_avx2(const BlockedPalette& palette, float red, float green, float blue, int hint);

/* Threads that make_blend_table uses: `threads` (at most 256), or
   thread_pool_size() for 0 (the default: the CPUs this process may use);
   colour_match_threads returns the count that will be used. */
void colour_match_set_threads(int threads);
int colour_match_threads();

