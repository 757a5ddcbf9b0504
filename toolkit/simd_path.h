/* simd_path.h - which instruction sets the fast loops may use.

   The default build targets plain x86-64; loops with SSE2 and AVX2 versions
   ask here, at run time, which of them this processor can run.  The
   browser build has WebAssembly SIMD: loops without a version of their own
   for it run their SSE2 code, which the compiler translates.  Every path
   gives the same bytes, so the choice only changes the speed. */
#pragma once

enum class SimdPath { portable, sse2, avx2, wasm };

bool simd_path_available(SimdPath path);

/* WebAssembly SIMD in a build that has it, else AVX2 where the processor
   has it, else SSE2, else portable. */
SimdPath fastest_simd_path();

/* "portable", "sse2", "avx2" or "wasm", for messages and test names. */
const char* simd_path_name(SimdPath path);

/* Every path, slowest first. */
constexpr SimdPath all_simd_paths[] = {SimdPath::portable, SimdPath::sse2, SimdPath::avx2, SimdPath::wasm};
