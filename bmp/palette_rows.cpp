/*
 * Turns rows of 8-bit or 4-bit palette indexes into 32-bit pixels. For 8-bit rows every path loads
 * each colour from the caller's table. For 4-bit rows a Palette4 first derives two tables from
 * sixteen colours: one of ready pixel pairs by byte value, and one of the colours split into byte
 * planes that vector shuffles can search. The vector loops convert whole blocks only, and a plain
 * loop finishes the row from where they stopped, so neither input nor output is touched past the
 * count.
 */
#include "bmp/palette_rows.h"

#include <bit>
#include <cstring>

#include "bmp/vector_kernels.h"

namespace tolvarn::bmp {
namespace {

// A byte can name any of 256 entries and no index is checked, so the palette must have all 256
// even when the picture defines fewer colours.
void LookUp8Plain(const std::uint8_t* row, std::uint32_t* out, int count,
                  const std::uint32_t* palette) {
  // Eight indexes a load.
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    std::uint64_t indexes;
    std::memcpy(&indexes, row + x, 8);
    if constexpr (std::endian::native == std::endian::big) {
      // The shifts below take the first pixel from the lowest byte, so a big-endian load has to be
      // reversed first.
      indexes = __builtin_bswap64(indexes);
    }
    out[x] = palette[indexes & 0xFF];
    out[x + 1] = palette[(indexes >> 8) & 0xFF];
    out[x + 2] = palette[(indexes >> 16) & 0xFF];
    out[x + 3] = palette[(indexes >> 24) & 0xFF];
    out[x + 4] = palette[(indexes >> 32) & 0xFF];
    out[x + 5] = palette[(indexes >> 40) & 0xFF];
    out[x + 6] = palette[(indexes >> 48) & 0xFF];
    // A shift by 56 leaves just the last byte, so no mask is needed.
    out[x + 7] = palette[indexes >> 56];
  }
  for (; x < count; ++x) {
    out[x] = palette[row[x]];
  }
}

#if defined(TOLVARN_AVX2_KERNELS)
// Four colours looked up into one vector.
TOLVARN_TARGET("avx2")
inline __m128i FourColoursAvx2(const std::uint8_t* row, const std::uint32_t* palette) {
  std::uint32_t indexes;
  std::memcpy(&indexes, row, 4);
  __m128i four = _mm_cvtsi32_si128(static_cast<int>(palette[indexes & 0xFF]));
  four = _mm_insert_epi32(four, static_cast<int>(palette[(indexes >> 8) & 0xFF]), 1);
  four = _mm_insert_epi32(four, static_cast<int>(palette[(indexes >> 16) & 0xFF]), 2);
  return _mm_insert_epi32(four, static_cast<int>(palette[indexes >> 24]), 3);
}

// A table of 256 colours is too large for vector shuffles and vector gathers are slower than
// single loads here; what pays is one load an index, building vectors of them so that a
// row takes a store for every eight pixels instead of one a pixel.
TOLVARN_TARGET("avx2")
void LookUp8Avx2(const std::uint8_t* row, std::uint32_t* out, int count,
                 const std::uint32_t* palette) {
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i a = FourColoursAvx2(row + x, palette);
    const __m128i b = FourColoursAvx2(row + x + 4, palette);
    const __m128i c = FourColoursAvx2(row + x + 8, palette);
    const __m128i d = FourColoursAvx2(row + x + 12, palette);
    __m256i* q = reinterpret_cast<__m256i*>(out + x);
    _mm256_storeu_si256(q, _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1));
    _mm256_storeu_si256(q + 1, _mm256_inserti128_si256(_mm256_castsi128_si256(c), d, 1));
  }
  // Fewer than 16 pixels are left: of 30, the loop above did 16 and this call does 8 in one load
  // and 6 singly.
  LookUp8Plain(row + x, out + x, count - x, palette);
}

#endif

#if defined(TOLVARN_SSE_KERNELS)
// Sixteen 4-bit indexes at most: each byte of their colours by one shuffle of a plane,
// then the four planes interleaved into pixels.
TOLVARN_TARGET("ssse3")
inline void InterleaveNibblesSsse3(__m128i indexes, const __m128i* planes, __m128i* out) {
  // Plane 0 holds the lowest byte of each colour and plane 3 the highest. The shuffle takes the
  // low four bits of an index but yields 0 if its top bit is set, so callers pass only 0 to 15.
  const __m128i b = _mm_shuffle_epi8(planes[0], indexes);
  const __m128i g = _mm_shuffle_epi8(planes[1], indexes);
  const __m128i r = _mm_shuffle_epi8(planes[2], indexes);
  const __m128i a = _mm_shuffle_epi8(planes[3], indexes);
  // Pairing b with g and r with a, then interleaving those 16-bit pairs, lays each pixel out in
  // memory as b, g, r, a, which is 0xAARRGGBB read as a little-endian word.
  const __m128i bgLow = _mm_unpacklo_epi8(b, g);
  const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
  const __m128i raLow = _mm_unpacklo_epi8(r, a);
  const __m128i raHigh = _mm_unpackhi_epi8(r, a);
  _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLow, raLow));
  _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLow, raLow));
  _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
  _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
}

// 32 pixels from 16 bytes.
TOLVARN_TARGET("ssse3")
int LookUpNibblesSsse3(const std::uint8_t* bytes, std::uint32_t* out, int count,
                       const std::array<std::uint8_t, 16>* planeBytes) {
  // These are aligned loads: each plane must start on a 16-byte boundary, or they fault.
  const __m128i planes[4] = {_mm_load_si128(reinterpret_cast<const __m128i*>(&planeBytes[0])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(&planeBytes[1])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(&planeBytes[2])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(&planeBytes[3]))};
  const __m128i low = _mm_set1_epi8(15);
  int x = 0;
  for (; x + 32 <= count; x += 32) {
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x / 2));
    // There is no shift of single bytes, so the 16-bit shift drags bits of the neighbouring byte
    // into the upper half of each lower one; the mask removes them. The high nibble is the left
    // pixel of its byte.
    const __m128i first = _mm_and_si128(_mm_srli_epi16(packed, 4), low);
    const __m128i second = _mm_and_si128(packed, low);
    __m128i* q = reinterpret_cast<__m128i*>(out + x);
    InterleaveNibblesSsse3(_mm_unpacklo_epi8(first, second), planes, q);
    InterleaveNibblesSsse3(_mm_unpackhi_epi8(first, second), planes, q + 4);
  }
  return x;
}

#endif

#if defined(TOLVARN_AVX2_KERNELS)
// As the SSSE3 version, on two lanes: 64 pixels from 32 bytes. The shuffles and
// interleaves work within each 128-bit lane, so the lanes hold pixels 32 apart until the
// stores put them in order.
TOLVARN_TARGET("avx2")
int LookUpNibblesAvx2(const std::uint8_t* bytes, std::uint32_t* out, int count,
                      const std::array<std::uint8_t, 16>* planeBytes) {
  __m256i planes[4];
  for (int k = 0; k < 4; ++k) {
    planes[k] = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(&planeBytes[k])));
  }
  const __m256i low = _mm256_set1_epi8(15);
  int x = 0;
  for (; x + 64 <= count; x += 64) {
    const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + x / 2));
    const __m256i first = _mm256_and_si256(_mm256_srli_epi16(packed, 4), low);
    const __m256i second = _mm256_and_si256(packed, low);
    // Counted from x, the first half holds pixels 0 to 15 in its low lane and 32 to 47 in its high
    // lane; the second holds 16 to 31 and 48 to 63.
    const __m256i halves[2] = {_mm256_unpacklo_epi8(first, second),
                               _mm256_unpackhi_epi8(first, second)};
    for (int half = 0; half < 2; ++half) {
      const __m256i indexes = halves[half];
      const __m256i b = _mm256_shuffle_epi8(planes[0], indexes);
      const __m256i g = _mm256_shuffle_epi8(planes[1], indexes);
      const __m256i r = _mm256_shuffle_epi8(planes[2], indexes);
      const __m256i a = _mm256_shuffle_epi8(planes[3], indexes);
      const __m256i bgLow = _mm256_unpacklo_epi8(b, g);
      const __m256i bgHigh = _mm256_unpackhi_epi8(b, g);
      const __m256i raLow = _mm256_unpacklo_epi8(r, a);
      const __m256i raHigh = _mm256_unpackhi_epi8(r, a);
      const __m256i p0 = _mm256_unpacklo_epi16(bgLow, raLow);
      const __m256i p1 = _mm256_unpackhi_epi16(bgLow, raLow);
      const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, raHigh);
      const __m256i p3 = _mm256_unpackhi_epi16(bgHigh, raHigh);
      __m256i* q = reinterpret_cast<__m256i*>(out + x + 16 * half);
      // In the first half p0 holds pixels 0 to 3 and 32 to 35, and p1 holds 4 to 7 and 36 to 39.
      // Selector 0x20 joins the low lanes into pixels 0 to 7; 0x31 joins the high lanes into 32 to
      // 39, which belong four vectors further on.
      _mm256_storeu_si256(q, _mm256_permute2x128_si256(p0, p1, 0x20));
      _mm256_storeu_si256(q + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
      _mm256_storeu_si256(q + 4, _mm256_permute2x128_si256(p0, p1, 0x31));
      _mm256_storeu_si256(q + 5, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
  }
  return x;
}
#endif

}  // namespace

// Only the AVX2 level has a kernel of its own here; every other level takes the plain loop.
void LookUp8(const std::uint8_t* indexes, std::uint32_t* out, int count,
             const std::uint32_t* palette, [[maybe_unused]] VectorLevel level) {
#if defined(TOLVARN_AVX2_KERNELS)
  if (level == VectorLevel::Avx2) {
    LookUp8Avx2(indexes, out, count, palette);
    return;
  }
#endif
  LookUp8Plain(indexes, out, count, palette);
}

// Reads exactly the first sixteen colours. Byte 0x3A, for example, gets colours 3 and 10 at
// pairs_[116] and pairs_[117].
Palette4::Palette4(const std::uint32_t* palette) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    pairs_[2 * byte] = palette[byte >> 4];
    pairs_[2 * byte + 1] = palette[byte & 15];
  }
  for (unsigned i = 0; i < 16; ++i) {
    for (unsigned k = 0; k < 4; ++k) {
      planes_[k][i] = static_cast<std::uint8_t>(palette[i] >> (8 * k));
    }
  }
}

// The two pixels keep their memory order, so copying the result's 8 bytes to the output writes the
// left pixel first on either byte order.
std::uint64_t Palette4::pair(std::uint8_t byte) const {
  std::uint64_t pair;
  std::memcpy(&pair, pairs_.data() + 2 * byte, 8);
  return pair;
}

void Palette4::lookUp(const std::uint8_t* bytes, std::uint32_t* out, int count,
                      [[maybe_unused]] VectorLevel level) const {
  int done = 0;
#if defined(TOLVARN_AVX2_KERNELS)
  if (level == VectorLevel::Avx2) {
    done = LookUpNibblesAvx2(bytes, out, count, planes_.data());
  }
#endif
#if defined(TOLVARN_SSE_KERNELS)
  if (level == VectorLevel::Ssse3) {
    done = LookUpNibblesSsse3(bytes, out, count, planes_.data());
  }
#endif
  // The kernels stop at a multiple of 32 or 64 pixels, so done / 2 is a whole byte. With 70 pixels
  // at the AVX2 level, 64 are done and the last 6 start at byte 32.
  lookUpPlain(bytes + done / 2, out + done, count - done);
}

void Palette4::lookUpPlain(const std::uint8_t* bytes, std::uint32_t* out, int count) const {
  const int whole = count / 2;
  for (int i = 0; i < whole; ++i) {
    std::memcpy(out + 2 * i, pairs_.data() + 2 * bytes[i], 8);
  }
  // An odd row ends in the high nibble of one more byte: 5 pixels take two pairs, then the first
  // colour of byte 2. Copying a pair here would write one pixel too many.
  if (count % 2 != 0) {
    out[count - 1] = pairs_[2 * bytes[whole]];
  }
}

}  // namespace tolvarn::bmp
