#include "bmp/masked_rows.h"

#include "bmp/vector_kernels.h"

namespace tolvarn::bmp {
namespace {

// For every width of 1 to 8 bits, the multiplier and bias that turn (value * scale + bias)
// >> 8 into the exact expansion of ExpandChannel, found by trying each bias.
struct ScaleConstants {
  std::uint32_t scale[9] = {};
  std::uint32_t bias[9] = {};
};

constexpr ScaleConstants FindScaleConstants() {
  ScaleConstants c;
  for (int bits = 1; bits <= 8; ++bits) {
    const std::uint32_t max = (1u << bits) - 1;
    const std::uint32_t scale = (255u * 256 + max / 2) / max;
    for (std::uint32_t bias = 0; bias < 256; ++bias) {
      bool exact = true;
      for (std::uint32_t v = 0; v <= max && exact; ++v) {
        exact = ((v * scale + bias) >> 8) == ExpandChannel(v, bits);
      }
      if (exact) {
        c.scale[bits] = scale;
        c.bias[bits] = bias;
        break;
      }
    }
  }
  return c;
}

constexpr ScaleConstants kScaleConstants = FindScaleConstants();

// Every width has its constants, and for each the largest product plus the bias fits in 16
// bits: the vector kernels of 16-bit pixels compute in 16-bit lanes.
constexpr bool FitsIn16BitLanes() {
  for (int bits = 1; bits <= 8; ++bits) {
    const std::uint32_t max = (1u << bits) - 1;
    if (kScaleConstants.scale[bits] == 0 ||
        max * kScaleConstants.scale[bits] + kScaleConstants.bias[bits] > 0xFFFF) {
      return false;
    }
  }
  return true;
}
static_assert(FitsIn16BitLanes());

// 8-bit channels anywhere in the pixel: shifts alone, which the compiler turns into vector
// shifts of many pixels at once.
template <int Bytes>
inline __attribute__((always_inline)) void ShiftBytes(const std::uint8_t* row, std::uint32_t* out,
                                                      int width, int r, int g, int b) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t v = Bytes == 2 ? Load16(row + 2 * x) : Load32(row + 4 * x);
    out[x] = kOpaque | ((v >> r) & 0xFF) << 16 | ((v >> g) & 0xFF) << 8 | ((v >> b) & 0xFF);
  }
}

// Channels of at most 8 bits: shifts, masks and one multiply each.
template <int Bytes>
inline __attribute__((always_inline)) void ShiftScaled(const std::uint8_t* row, std::uint32_t* out,
                                                       int width, const ScaleSet& s) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t v = Bytes == 2 ? Load16(row + 2 * x) : Load32(row + 4 * x);
    const std::uint32_t r = (((v >> s.shift[0]) & s.mask[0]) * s.scale[0] + s.bias[0]) >> 8;
    const std::uint32_t g = (((v >> s.shift[1]) & s.mask[1]) * s.scale[1] + s.bias[1]) >> 8;
    const std::uint32_t b = (((v >> s.shift[2]) & s.mask[2]) * s.scale[2] + s.bias[2]) >> 8;
    out[x] = kOpaque | r << 16 | g << 8 | b;
  }
}

template <int Bytes>
void ShiftBytesPlain(const std::uint8_t* row, std::uint32_t* out, int width, int r, int g, int b) {
  ShiftBytes<Bytes>(row, out, width, r, g, b);
}
template <int Bytes>
void ShiftScaledPlain(const std::uint8_t* row, std::uint32_t* out, int width, const ScaleSet& s) {
  ShiftScaled<Bytes>(row, out, width, s);
}

#if defined(TOLVARN_AVX2_KERNELS)
template <int Bytes>
TOLVARN_TARGET("avx2")
void ShiftBytesAvx2(const std::uint8_t* row, std::uint32_t* out, int width, int r, int g, int b) {
  ShiftBytes<Bytes>(row, out, width, r, g, b);
}
template <int Bytes>
TOLVARN_TARGET("avx2")
void ShiftScaledAvx2(const std::uint8_t* row, std::uint32_t* out, int width, const ScaleSet& s) {
  ShiftScaled<Bytes>(row, out, width, s);
}

#endif

// In WebAssembly the compiler's own vectors of the plain form convert 16-bit pixels about
// three times as fast as this kernel through the mapped intrinsics (bench/web decode_timing).
#if defined(TOLVARN_SSE_KERNELS) && !defined(__wasm__)
// 16-bit pixels, eight a vector in 16-bit lanes, half the lanes of 32-bit arithmetic:
// exact because every product and bias fits in 16 bits (FitsIn16BitLanes).
TOLVARN_TARGET("sse2")
int ShiftScaled16Sse2(const std::uint8_t* row, std::uint32_t* out, int width, const ScaleSet& s) {
  __m128i shift[3];
  __m128i mask[3];
  __m128i scale[3];
  __m128i bias[3];
  for (int c = 0; c < 3; ++c) {
    shift[c] = _mm_cvtsi32_si128(s.shift[c]);
    mask[c] = _mm_set1_epi16(static_cast<short>(s.mask[c]));
    scale[c] = _mm_set1_epi16(static_cast<short>(s.scale[c]));
    bias[c] = _mm_set1_epi16(static_cast<short>(s.bias[c]));
  }
  const __m128i alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x));
    __m128i channel[3];
    for (int c = 0; c < 3; ++c) {
      const __m128i value = _mm_and_si128(_mm_srl_epi16(v, shift[c]), mask[c]);
      channel[c] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(value, scale[c]), bias[c]), 8);
    }
    const __m128i blueGreen = _mm_or_si128(channel[2], _mm_slli_epi16(channel[1], 8));
    const __m128i redAlpha = _mm_or_si128(channel[0], alpha);
    __m128i* q = reinterpret_cast<__m128i*>(out + x);
    _mm_storeu_si128(q, _mm_unpacklo_epi16(blueGreen, redAlpha));
    _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(blueGreen, redAlpha));
  }
  return x;
}

#endif

#if defined(TOLVARN_SSE_KERNELS)
// 32-bit pixels whose channels are whole bytes of the pixel: one shuffle puts the bytes of
// four pixels in their places. Shifts are 0, 8, 16 or 24.
TOLVARN_TARGET("ssse3")
int ShiftWholeBytes32Ssse3(const std::uint8_t* row, std::uint32_t* out, int width, int r, int g,
                           int b) {
  const auto at = [](int pixel, int shift) { return static_cast<char>(4 * pixel + shift / 8); };
  const __m128i order =
      _mm_setr_epi8(at(0, b), at(0, g), at(0, r), -1, at(1, b), at(1, g), at(1, r), -1, at(2, b),
                    at(2, g), at(2, r), -1, at(3, b), at(3, g), at(3, r), -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_shuffle_epi8(v, order), alpha));
  }
  return x;
}
#endif

#if defined(TOLVARN_AVX2_KERNELS)
// As the SSE2 version, sixteen pixels a vector. The interleaves work within each 128-bit
// lane, so the load swaps the middle quarters: each lane then holds eight pixels in order.
TOLVARN_TARGET("avx2")
int ShiftScaled16Avx2(const std::uint8_t* row, std::uint32_t* out, int width, const ScaleSet& s) {
  __m128i shift[3];
  __m256i mask[3];
  __m256i scale[3];
  __m256i bias[3];
  for (int c = 0; c < 3; ++c) {
    shift[c] = _mm_cvtsi32_si128(s.shift[c]);
    mask[c] = _mm256_set1_epi16(static_cast<short>(s.mask[c]));
    scale[c] = _mm256_set1_epi16(static_cast<short>(s.scale[c]));
    bias[c] = _mm256_set1_epi16(static_cast<short>(s.bias[c]));
  }
  const __m256i alpha = _mm256_set1_epi16(static_cast<short>(0xFF00));
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i v = _mm256_permute4x64_epi64(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x)), 0xD8);
    __m256i channel[3];
    for (int c = 0; c < 3; ++c) {
      const __m256i value = _mm256_and_si256(_mm256_srl_epi16(v, shift[c]), mask[c]);
      channel[c] =
          _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(value, scale[c]), bias[c]), 8);
    }
    const __m256i blueGreen = _mm256_or_si256(channel[2], _mm256_slli_epi16(channel[1], 8));
    const __m256i redAlpha = _mm256_or_si256(channel[0], alpha);
    __m256i* q = reinterpret_cast<__m256i*>(out + x);
    _mm256_storeu_si256(q, _mm256_unpacklo_epi16(blueGreen, redAlpha));
    _mm256_storeu_si256(q + 1, _mm256_unpackhi_epi16(blueGreen, redAlpha));
  }
  return x;
}
#endif

}  // namespace

std::optional<ScaleSet> ScaleChannels(const std::array<Channel, 3>& channels) {
  ScaleSet set;
  for (int c = 0; c < 3; ++c) {
    const Channel& channel = channels[c];
    if (channel.bits > 8) {
      return std::nullopt;
    }
    set.shift[c] = channel.shift;
    set.mask[c] = channel.mask >> channel.shift;
    set.scale[c] = kScaleConstants.scale[channel.bits];
    set.bias[c] = kScaleConstants.bias[channel.bits];
  }
  return set;
}

template <int Bytes>
void ConvertByShifts(const std::uint8_t* row, std::uint32_t* out, int width, bool whole,
                     const ScaleSet& s, [[maybe_unused]] VectorLevel level) {
#if defined(TOLVARN_AVX2_KERNELS)
  if (Bytes == 2 && level == VectorLevel::Avx2) {
    const int done = ShiftScaled16Avx2(row, out, width, s);
    ShiftScaledPlain<2>(row + 2 * done, out + done, width - done, s);
    return;
  }
#endif
#if defined(TOLVARN_SSE_KERNELS) && !defined(__wasm__)
  if (Bytes == 2 && level >= VectorLevel::Sse2) {
    const int done = ShiftScaled16Sse2(row, out, width, s);
    ShiftScaledPlain<2>(row + 2 * done, out + done, width - done, s);
    return;
  }
#endif
#if defined(TOLVARN_AVX2_KERNELS)
  if (level == VectorLevel::Avx2) {
    if (whole) {
      ShiftBytesAvx2<Bytes>(row, out, width, s.shift[0], s.shift[1], s.shift[2]);
    } else {
      ShiftScaledAvx2<Bytes>(row, out, width, s);
    }
    return;
  }
#endif
#if defined(TOLVARN_SSE_KERNELS)
  if (Bytes == 4 && whole && level >= VectorLevel::Ssse3 && s.shift[0] % 8 == 0 &&
      s.shift[1] % 8 == 0 && s.shift[2] % 8 == 0) {
    const int done = ShiftWholeBytes32Ssse3(row, out, width, s.shift[0], s.shift[1], s.shift[2]);
    ShiftBytesPlain<4>(row + 4 * done, out + done, width - done, s.shift[0], s.shift[1],
                       s.shift[2]);
    return;
  }
#endif
  if (whole) {
    ShiftBytesPlain<Bytes>(row, out, width, s.shift[0], s.shift[1], s.shift[2]);
  } else {
    ShiftScaledPlain<Bytes>(row, out, width, s);
  }
}

template void ConvertByShifts<2>(const std::uint8_t*, std::uint32_t*, int, bool, const ScaleSet&,
                                 VectorLevel);
template void ConvertByShifts<4>(const std::uint8_t*, std::uint32_t*, int, bool, const ScaleSet&,
                                 VectorLevel);

}  // namespace tolvarn::bmp
