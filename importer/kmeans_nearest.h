/* kmeans_nearest.h - k-means' nearest and second-nearest centre, in
   vectors of 4 floats (SSE2, or the browser's SIMD128) or of 8 (AVX2,
   kmeans_avx2.cpp, chosen at run time where the processor has it).

   Every distance is the same sum of the same three squares whatever the
   width, and minima are exact, so both widths give the same bits. */
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "toolkit/colour_match_internal.h"

/* 256 centre slots, each component in its own array (unused slots far
   away). */
struct CentreSlots {
    const float* red;
    const float* green;
    const float* blue;
};

typedef float FourFloats __attribute__((vector_size(16)));
typedef float EightFloats __attribute__((vector_size(32)));

/* The nearest slot to (r, g, b), lowest index on ties, in *best, its
   distance in *first and the second-nearest distance in *second (both not
   squared; equal when two slots tie).  Lanes floats at a time. */
template <int Lanes>
inline void nearest_two_slots(const CentreSlots& c, float r, float g, float b, int* best, float* first,
                              float* second) {
    using Vector = std::conditional_t<Lanes == 8, EightFloats, FourFloats>;
    static_assert(Lanes == 4 || Lanes == 8);
    alignas(32) float d[256];
    Vector smallest, next;
    for (int n = 0; n < Lanes; ++n) smallest[n] = next[n] = search_infinity;
    for (int j = 0; j < 256; j += Lanes) {
        Vector cr, cg, cb;
        std::memcpy(&cr, &c.red[j], sizeof cr);
        std::memcpy(&cg, &c.green[j], sizeof cg);
        std::memcpy(&cb, &c.blue[j], sizeof cb);
        const Vector dr = cr - r, dg = cg - g, db = cb - b;
        const Vector dist = dr * dr + dg * dg + db * db;
        std::memcpy(&d[j], &dist, sizeof dist);
        /* Each lane keeps its two smallest. */
        const Vector larger = smallest < dist ? dist : smallest;
        next = larger < next ? larger : next;
        smallest = dist < smallest ? dist : smallest;
    }
    int lane = 0;
    for (int n = 1; n < Lanes; ++n)
        if (smallest[n] < smallest[lane]) lane = n;
    const float d1 = smallest[lane];
    /* The second smallest of all: another lane's smallest, or any lane's
       second. */
    float d2 = next[0];
    for (int n = 0; n < Lanes; ++n) {
        if (next[n] < d2) d2 = next[n];
        if (n != lane && smallest[n] < d2) d2 = smallest[n];
    }
    int b1 = 0;
    while (d[b1] != d1) ++b1;
    *best = b1;
    *first = std::sqrt(d1);
    *second = std::sqrt(d2);
}

#if defined(__x86_64__)
/* nearest_two_slots<8>, built for AVX2; only where the processor has it. */
void nearest_two_slots_avx2(const CentreSlots& c, float r, float g, float b, int* best, float* first, float* second);
#endif
