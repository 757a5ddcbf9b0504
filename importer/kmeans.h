/* kmeans.h - weighted k-means of colour points.

   k-means++ seeding (each new centre drawn with chance proportional to
   weight times squared distance to the nearest centre so far, from a fixed
   seed), then Lloyd steps until no point changes its centre.  Hamerly's
   distance bounds skip most distance computations without changing any
   assignment.  Every point's work is independent and every sum is formed
   in a fixed order of fixed chunks, so the centres are the same for any
   number of threads. */
#pragma once

#include <cstdint>
#include <vector>

#include "importer/shade_samples.h"
#include "toolkit/simd_path.h"

struct Centre {
    float red, green, blue;
};

/* `k` centres (1 <= k <= 256) of `points` (non-empty).  Centre 0 is fixed
   at `fixed` and never moves; the other k - 1 are placed and refined.
   Centres that find no points (fewer distinct points than centres) end at
   `fixed` as well.  Reads only `points`; `max_steps` bounds the Lloyd
   steps. */
std::vector<Centre> weighted_kmeans(const WeightedPoints& points, int k, Centre fixed, int threads,
                                    int max_steps = 200);

/* Lloyd steps the last weighted_kmeans call on this thread took (for
   measurement). */
int kmeans_last_steps();

/* For tests and benchmarks: the path the nearest-centre search takes,
   portable (4 floats at once) or AVX2 (8), the fastest the processor has
   by default.  Both give the same centres.  False (and no change) for
   another path or one the processor lacks.  Not to be called while a
   weighted_kmeans runs. */
bool kmeans_select_path(SimdPath path);
SimdPath kmeans_selected_path();
