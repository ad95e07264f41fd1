#pragma once

namespace tolvarn::bmp {

// The vector instructions the pixel kernels may use, each level including those before it.
// Every level writes the same pixels; the lower ones remain for processors without the
// higher, and for tests that compare them.
enum class VectorLevel { Plain, Sse2, Ssse3, Avx2 };

// The highest level this processor runs.
VectorLevel BestVectorLevel();

// `wanted`, or the processor's best where that is lower.
VectorLevel UsableVectorLevel(VectorLevel wanted);

}  // namespace tolvarn::bmp
