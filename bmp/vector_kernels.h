#pragma once

// Which vector forms of the pixel kernels this build has, and how a kernel asks for the
// instructions it uses.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// x86: every form, each kernel compiled for its own instructions and chosen at run time.
#define TOLVARN_SSE_KERNELS 1
#define TOLVARN_AVX2_KERNELS 1
#define TOLVARN_TARGET(features) __attribute__((target(features)))
#include <immintrin.h>
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
// WebAssembly SIMD: the SSE2 and SSSE3 forms, through the compiler's mapping of the SSE
// intrinsics, for which the whole module is built.
#define TOLVARN_SSE_KERNELS 1
#define TOLVARN_TARGET(features)
#include <immintrin.h>
#endif
