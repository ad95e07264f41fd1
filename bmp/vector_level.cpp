/*
 * Finds the processor's highest level once and caps wanted levels at it.
 */
#include "bmp/vector_level.h"

#include <algorithm>

#include "bmp/vector_kernels.h"

namespace tolvarn::bmp {
namespace {

VectorLevel Detect() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  // Tested from the highest down, because the first match wins.
  if (__builtin_cpu_supports("avx2")) {
    return VectorLevel::Avx2;
  }
  if (__builtin_cpu_supports("ssse3")) {
    return VectorLevel::Ssse3;
  }
  if (__builtin_cpu_supports("sse2")) {
    return VectorLevel::Sse2;
  }
#elif defined(TOLVARN_SSE_KERNELS)
  // Built for them: WebAssembly SIMD has every instruction the SSE forms use.
  return VectorLevel::Ssse3;
#endif
  return VectorLevel::Plain;
}

}  // namespace

VectorLevel BestVectorLevel() {
  // Detection runs on the first call only; concurrent first callers wait for it.
  static const VectorLevel best = Detect();
  return best;
}

// Relies on the enumerators ascending: Avx2 wanted where Ssse3 is best gives Ssse3.
VectorLevel UsableVectorLevel(VectorLevel wanted) { return std::min(wanted, BestVectorLevel()); }

}  // namespace tolvarn::bmp
