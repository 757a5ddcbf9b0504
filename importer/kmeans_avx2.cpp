/* kmeans_avx2.cpp - k-means' nearest two centres, 8 floats at a time.
   Only this file is built for AVX2 (x86-64 alone). */
#include "importer/kmeans_nearest.h"

#if defined(__x86_64__)
void nearest_two_slots_avx2(const CentreSlots& c, float r, float g, float b, int* best, float* first, float* second) {
    nearest_two_slots<8>(c, r, g, b, best, first, second);
}
#endif
