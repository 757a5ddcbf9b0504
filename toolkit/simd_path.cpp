/* simd_path.cpp - run-time choice of SSE2, AVX2 and WebAssembly SIMD code paths. */
#include "toolkit/simd_path.h"

bool simd_path_available(SimdPath path) {
    switch (path) {
    case SimdPath::portable: return true;
#if defined(__x86_64__)
    case SimdPath::sse2: return true;   /* part of every x86-64 processor */
    case SimdPath::avx2:
        __builtin_cpu_init();   /* this may run before libgcc's own start-up */
        return __builtin_cpu_supports("avx2");
    case SimdPath::wasm: return false;
#elif defined(__SSE2__) && defined(__wasm_simd128__)
    case SimdPath::sse2: return true;   /* the compiler translates it (WebAssembly SIMD) */
    case SimdPath::wasm: return true;
    default: return false;
#else
    default: return false;
#endif
    }
    return false;
}

SimdPath fastest_simd_path() {
    if (simd_path_available(SimdPath::wasm)) return SimdPath::wasm;
    if (simd_path_available(SimdPath::avx2)) return SimdPath::avx2;
    if (simd_path_available(SimdPath::sse2)) return SimdPath::sse2;
    return SimdPath::portable;
}

const char* simd_path_name(SimdPath path) {
    switch (path) {
    case SimdPath::portable: return "portable";
    case SimdPath::sse2: return "sse2";
    case SimdPath::avx2: return "avx2";
    case SimdPath::wasm: return "wasm";
    }
    return "?";
}
