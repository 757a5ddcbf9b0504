/* simd_path.h - which instruction sets the fast loops may use.

   The default build targets plain x86-64; loops with SSE2 and AVX2 versions
   ask here, at run time, which of them this processor can run.  Every path
   gives the same bytes, so the choice only changes the speed. */
#pragma once

enum class SimdPath { portable, sse2, avx2 };

bool simd_path_available(SimdPath path);

/* AVX2 where the processor has it, else SSE2, else portable. */
SimdPath fastest_simd_path();

/* "portable", "sse2" or "avx2", for messages and test names. */
const char* simd_path_name(SimdPath path);

/* Every path, slowest first. */
constexpr SimdPath all_simd_paths[] = {SimdPath::portable, SimdPath::sse2, SimdPath::avx2};
