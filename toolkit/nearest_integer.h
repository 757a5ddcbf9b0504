/* nearest_integer.h - the exact nearest palette entry by integer squared
   distance.

   The game engines' tools pick a shade's colour by a weighted sum of
   squared channel differences in integers, so the nearest entry is a fact,
   not an estimate, and any pruning that cannot skip a winner gives the
   plain scan's answer.  The candidates are kept sorted by their weighted
   channel sum K = w_r·r + w_g·g + w_b·b; by Cauchy-Schwarz
   (K_t − K_p)² <= W · distance with W = w_r + w_g + w_b, so a search
   walks outward from the target's K both ways and stops each way once
   (K_t − K_p)² exceeds W times the best distance found.  (On
   the ramps from black to white that palettes are made of, K spreads the
   entries far better than any one channel.)  Ties go to the lowest palette
   index, as the scan that keeps an entry only when strictly nearer finds
   them.  A table that asks for the same colour many times (the darker rows
   of a light table) remembers its answers in a memo of its own.

   Where the processor has AVX2 and a target's distances fit 32 bits, the
   walk takes eight neighbours in key order at a time: it first measures
   the sixteen around the target's key, which on a palette's ramps nearly
   always hold the answer and close the walk, and only then looks farther.
   Measuring more entries than the walk needs only changes the work, never
   the answer: any entry nearer or as near as the best is seen either way.

   A search set is prepared once per palette, candidate mask, weights and
   scale, and is then only read: safe to share between threads. */
#pragma once

#include <cstdint>

#include "toolkit/simd_path.h"

/* One candidate: its weighted sum, its channels times the scale, its
   palette index; together, so a visit reads one cache line. */
struct NearestIntegerCandidate {
    std::int64_t key;
    std::int32_t value[3];
    std::int32_t index;
};

/* The candidates of one kind of search, candidate[k] in key order. */
struct NearestIntegerSet {
    int count = 0;                 /* candidates; 0 when the mask left none */
    int lowest = -1;               /* the lowest candidate palette index, -1 when none */
    std::int64_t weight[3] = {1, 1, 1};
    std::int64_t weight_sum = 3;
    NearestIntegerCandidate candidate[256] = {};
    std::int16_t position[256] = {}; /* sorted place of each palette index, -1 when not a candidate */
    /* Where the walk starts without a search.  Keys are scale times a
       weighted sum S of 8-bit channels; bucket b holds the first sorted
       place whose S is at least b << bucket_shift, so while the sums fit
       the buckets (shift 0) the start is read, not searched. */
    static constexpr int buckets = 8192;
    int scale = 1;
    int scale_shift = 0;             /* log2 of scale, -1 when not a power of two */
    int bucket_shift = 0;
    int last_bucket = 0;             /* past it every key is smaller */
    std::int16_t bucket_start[buckets] = {};
    /* The candidates again, one array a channel, for eight at a time:
       sorted place k at lane_pad + k.  The pads repeat the first and the
       last candidate, which changes no answer (a copy ties its original at
       the same index), so a block of eight never reads past the arrays. */
    static constexpr int lane_pad = 8;
    SimdPath path = SimdPath::portable;  /* the walk's instructions: avx2 or portable */
    std::int32_t value_low[3] = {};      /* each channel's smallest and largest candidate value */
    std::int32_t value_high[3] = {};
    alignas(32) std::int32_t lane_value[3][256 + 2 * lane_pad] = {};
    alignas(32) std::int32_t lane_index[256 + 2 * lane_pad] = {};
};

/* Prepares `set` from the first `entries` (1..256) colours of `rgb`: those
   whose `candidate` flag is true (every one when `candidate` is null), each
   channel times `scale` (1..256), with the distance weights `weights`
   (each 0..1,024, at least one positive).  The searches use AVX2 when
   `path` is avx2 and the processor has it, else the portable walk; every
   path gives the same answers.  Reads only its arguments (and the
   processor's features). */
void nearest_integer_prepare(NearestIntegerSet* set, const std::uint8_t (*rgb)[3], int entries, const bool* candidate,
                             const int weights[3], int scale, SimdPath path = fastest_simd_path());

/* The candidate nearest to `target` (channels in the set's scaled units,
   each within +/- 65,536): the lowest palette index among those with the
   smallest sum of weight * (target - value)^2.  -1 when the set is empty.
   `hint`, when a candidate's palette index (else -1), is only a first guess
   that narrows the walk; the answer does not depend on it. */
int nearest_integer(const NearestIntegerSet& set, const std::int32_t target[3], int hint = -1);

/* The scan that starts from a best of (set.lowest, `start_distance`) and
   keeps an entry only when strictly nearer than the best so far: the
   nearest candidate when its distance is below `start_distance`, else
   set.lowest even when that entry is farther.  (Doom's and Quake's tools
   start at the lowest entry with twice the target's squared length, so a
   colour nothing is near enough to goes to entry 0.)  -1 when the set is
   empty. */
int nearest_integer_from(const NearestIntegerSet& set, const std::int32_t target[3], std::int64_t start_distance,
                         int hint = -1);

/* How a remembered search starts: as nearest_integer, or as
   nearest_integer_from with twice the target's squared length. */
enum class NearestStart { plain, twice_length };

/* Answers by target, for one set and one kind of start: a direct-mapped
   cache, so a forgotten answer is only searched again.  Zeroed (as
   constructed) it remembers nothing. */
struct NearestIntegerMemo {
    static constexpr int slots = 16384;
    std::uint32_t key[slots] = {};   /* 0: empty; else the packed target + 1 */
    std::uint8_t answer[slots] = {};
};

/* nearest_integer or nearest_integer_from(twice_length) of `target`, the
   same answer, looked up in `memo` first and remembered there (targets
   with each channel in -256..767, the 8-bit tables' own; others are only
   searched).  A memo
   must only ever be used with one set and one `start`; not for several
   threads at once. */
int nearest_integer_remembered(const NearestIntegerSet& set, NearestIntegerMemo* memo, NearestStart start,
                               const std::int32_t target[3], int hint = -1);

/* The weighted squared distance from `target` to palette entry `entry` as
   the set sees it (scaled channels); the entry must be a candidate. */
std::int64_t nearest_integer_distance(const NearestIntegerSet& set, const std::int32_t target[3], int entry);
