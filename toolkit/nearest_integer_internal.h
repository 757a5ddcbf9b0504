/* nearest_integer_internal.h - the AVX2 walk behind the exact integer
   searches, shared between nearest_integer.cpp and the one file compiled
   for AVX2. */
#pragma once

#include <cstdint>

#include "toolkit/nearest_integer.h"

/* The nearest candidate a walk found: its weighted squared distance and
   its palette index, the lowest of those at that distance. */
struct NearestIntegerFound {
    std::int64_t distance;
    int entry;
};

/* Whether every weighted squared distance from `target` to a candidate of
   `set` (at most its weight sum times the largest channel gap squared)
   stays below 2^31, so the AVX2 walk's 32-bit lanes hold it.  Reads only
   its arguments. */
bool nearest_integer_fits_32_bits(const NearestIntegerSet& set, const std::int32_t target[3]);

/* The walk with AVX2, for a non-empty set and a target that fits 32 bits:
   `key` is the target's weighted sum, `start` the first sorted place whose
   key is at least `key`, and `bound` a distance that no answer exceeds (a
   candidate's or the rule's start; at least 0).  Returns the lowest-index
   nearest among the candidates it measured, having measured every
   candidate whose distance is at most the smaller of `bound` and the
   distance returned; so when nothing is within `bound` the distance
   returned may exceed it.  Runs only where the processor has AVX2. */
NearestIntegerFound nearest_integer_walk_avx2(const NearestIntegerSet& set, const std::int32_t target[3],
                                              std::int64_t key, int start, std::int64_t bound);
