/*
 * Converts one stored row at a time into opaque 32-bit pixels, choosing the cheapest route for the
 * pixel layout. The RowConverter constructor prepares what the layout needs: shift-and-multiply
 * constants or tables for masked channels, and the colours of every byte value for pixels below 8
 * bits. Convert then only reads that state, so threads may share one converter as long as they
 * write to different rows. On x86 the inner loops exist in plain and vector forms that give the
 * same pixels, picked by what the processor supports.
 */
#include "platform/bmp/row_converter.h"

#include <bit>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TOLVARN_X86_ROWS 1
#include <immintrin.h>
#endif

namespace tolvarn::bmp {
namespace {

// Stored pixels are little-endian and may lie at an odd address, so the value is copied out and
// its bytes are swapped on big-endian machines.
std::uint32_t Load16(const std::uint8_t* p) {
  std::uint16_t value;
  std::memcpy(&value, p, 2);
  if constexpr (std::endian::native == std::endian::big) {
    value = static_cast<std::uint16_t>(value >> 8 | value << 8);
  }
  return value;
}

std::uint32_t Load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Starts at pixel `from`, so that it can finish a row whose first pixels a vector loop has done.
void ConvertBgr24Plain(const std::uint8_t* row, std::uint32_t* out, int from, int width) {
  for (int x = from; x < width; ++x) {
    const std::uint8_t* p = row + 3 * x;
    out[x] = kOpaque | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
}

#if defined(TOLVARN_X86_ROWS)
// Sixteen pixels at a time: four shuffles spread 48 bytes of blue-green-red into 64 bytes of
// blue-green-red-alpha, reading nothing past the pixels converted.
__attribute__((target("ssse3"))) void ConvertBgr24Ssse3(const std::uint8_t* row, std::uint32_t* out,
                                                        int width) {
  // An index of -1 makes the shuffle write a zero byte, which leaves each pixel's fourth byte free
  // for the alpha to be ORed in.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const std::uint8_t* p = row + 3 * x;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m128i* q = reinterpret_cast<__m128i*>(out + x);
    _mm_storeu_si128(q, _mm_or_si128(_mm_shuffle_epi8(a, spread), alpha));
    // Pixel 4 starts at byte 12, so its group of four joins the last 4 bytes of `a` to the first
    // 12 of `b`.
    _mm_storeu_si128(q + 1,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread), alpha));
    // Pixel 8 starts at byte 24, which is byte 8 of `b`.
    _mm_storeu_si128(q + 2,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread), alpha));
    // Pixels 12 to 15 are bytes 36 to 47, the last 12 of `c`. Shifting within `c` avoids a load
    // that would run past byte 47.
    _mm_storeu_si128(q + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), spread), alpha));
  }
  // The last 0 to 15 pixels: at a width of 35 the loop stops at 32 and this converts pixels 32 to
  // 34.
  ConvertBgr24Plain(row, out, x, width);
}

// Set during static initialisation. Until then both read as false, which only selects the plain
// loops.
const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

void ConvertBgr24(const std::uint8_t* row, std::uint32_t* out, int width) {
#if defined(TOLVARN_X86_ROWS)
  if (kHaveSsse3) {
    ConvertBgr24Ssse3(row, out, width);
    return;
  }
#endif
  ConvertBgr24Plain(row, out, 0, width);
}

// Pictures of fewer than 8 bits a pixel: a byte's pixels at once, from the colours of
// every byte value.
template <int PerByte>
void ExpandBytes(const std::uint8_t* row, std::uint32_t* out, int width,
                 const std::uint32_t* colours) {
  // With 8 pixels a byte and a width of 10, one byte is copied whole and 2 pixels come from the
  // second. Testing `rest` keeps row[whole] from being read when the width ends on a byte
  // boundary.
  const int whole = width / PerByte;
  for (int i = 0; i < whole; ++i) {
    std::memcpy(out + i * PerByte, colours + row[i] * PerByte, sizeof(std::uint32_t) * PerByte);
  }
  if (const int rest = width - whole * PerByte; rest > 0) {
    std::memcpy(out + whole * PerByte, colours + row[whole] * PerByte,
                sizeof(std::uint32_t) * rest);
  }
}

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

// Index 0 is red, 1 green and 2 blue. The masks apply after the shift, so they cover the low bits.
struct ScaleSet {
  int shift[3];
  std::uint32_t mask[3];
  std::uint32_t scale[3];
  std::uint32_t bias[3];
};

// Channels of at most 8 bits: shifts, masks and one multiply each.
template <int Bytes>
inline __attribute__((always_inline)) void ShiftScaled(const std::uint8_t* row, std::uint32_t* out,
                                                       int width, const ScaleSet& s) {
  // Worked for a 5-bit channel, whose scale is 2106 and bias 120: 16 gives 33816 >> 8 = 132, the
  // rounded value of 16 * 255 / 31, and 31 gives 65406 >> 8 = 255. Results never pass 255, so they
  // can be ORed into place without another mask.
  for (int x = 0; x < width; ++x) {
    const std::uint32_t v = Bytes == 2 ? Load16(row + 2 * x) : Load32(row + 4 * x);
    const std::uint32_t r = (((v >> s.shift[0]) & s.mask[0]) * s.scale[0] + s.bias[0]) >> 8;
    const std::uint32_t g = (((v >> s.shift[1]) & s.mask[1]) * s.scale[1] + s.bias[1]) >> 8;
    const std::uint32_t b = (((v >> s.shift[2]) & s.mask[2]) * s.scale[2] + s.bias[2]) >> 8;
    out[x] = kOpaque | r << 16 | g << 8 | b;
  }
}

// The shared loop bodies are forced inline into these wrappers and the AVX2 ones below, so each
// body is compiled once for the base instruction set and once for AVX2 from a single source.
template <int Bytes>
void ShiftBytesPlain(const std::uint8_t* row, std::uint32_t* out, int width, int r, int g, int b) {
  ShiftBytes<Bytes>(row, out, width, r, g, b);
}
template <int Bytes>
void ShiftScaledPlain(const std::uint8_t* row, std::uint32_t* out, int width, const ScaleSet& s) {
  ShiftScaled<Bytes>(row, out, width, s);
}

#if defined(TOLVARN_X86_ROWS)
template <int Bytes>
__attribute__((target("avx2"))) void ShiftBytesAvx2(const std::uint8_t* row, std::uint32_t* out,
                                                    int width, int r, int g, int b) {
  ShiftBytes<Bytes>(row, out, width, r, g, b);
}
template <int Bytes>
__attribute__((target("avx2"))) void ShiftScaledAvx2(const std::uint8_t* row, std::uint32_t* out,
                                                     int width, const ScaleSet& s) {
  ShiftScaled<Bytes>(row, out, width, s);
}
#endif

// `bytes` may be true only when all three channels are 8 bits wide, because the shift-only loops
// ignore the masks and scales and keep the low 8 bits.
template <int Bytes>
void ConvertByShifts(const std::uint8_t* row, std::uint32_t* out, int width, bool bytes,
                     const ScaleSet& s) {
#if defined(TOLVARN_X86_ROWS)
  if (kHaveAvx2) {
    if (bytes) {
      ShiftBytesAvx2<Bytes>(row, out, width, s.shift[0], s.shift[1], s.shift[2]);
    } else {
      ShiftScaledAvx2<Bytes>(row, out, width, s);
    }
    return;
  }
#endif
  if (bytes) {
    ShiftBytesPlain<Bytes>(row, out, width, s.shift[0], s.shift[1], s.shift[2]);
  } else {
    ShiftScaledPlain<Bytes>(row, out, width, s);
  }
}

// For every width of 1 to 8 bits, the multiplier and bias that turn (value * scale + bias)
// >> 8 into the exact expansion of ExpandChannel, found once by trying each bias.
struct ScaleConstants {
  std::uint32_t scale[9] = {};
  std::uint32_t bias[9] = {};
};

// Built on first use, and C++ makes that safe when threads arrive together. Entries are indexed by
// channel width; a scale of 0 marks a width without constants, as entry 0 does.
const ScaleConstants& Constants() {
  static const ScaleConstants constants = [] {
    ScaleConstants c;
    for (int bits = 1; bits <= 8; ++bits) {
      const std::uint32_t max = (1u << bits) - 1;
      // 255 * 256 / max, rounded to nearest: for 5 bits 65295 / 31 gives 2106, for 8 bits 65407 /
      // 255 gives 256.
      const std::uint32_t scale = (255u * 256 + max / 2) / max;
      // The smallest bias that is right for every channel value wins. For 5 bits that is 120,
      // which value 20 demands: 42120 must reach 165 * 256 = 42240. For 8 bits it is 0.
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
  }();
  return constants;
}

}  // namespace

RowConverter::RowConverter(const BmpFormat& format, const std::string& name)
    : format_(format), name_(name) {
  if (format.layout == Layout::Masked16 || format.layout == Layout::Masked32) {
    scaled_ = true;
    bytes_ = true;
    for (int c = 0; c < 3; ++c) {
      const Channel& channel = format.channels[c];
      // The width test must come first, since the constants have entries only up to 8 bits. One
      // channel that fails sends all three to the table route.
      scaled_ = scaled_ && channel.bits <= 8 && Constants().scale[channel.bits] != 0;
      bytes_ = bytes_ && channel.bits == 8;
    }
    for (int c = 0; c < 3 && scaled_; ++c) {
      const Channel& channel = format.channels[c];
      // The mask is moved down to the low bits to match the shift done first in the loops: 0xF800
      // with shift 11 becomes 0x1F.
      scaledChannels_[c] = {channel.shift, channel.mask >> channel.shift,
                            Constants().scale[channel.bits], Constants().bias[channel.bits]};
    }
    for (int c = 0; c < 3 && !scaled_; ++c) {
      const Channel& channel = format.channels[c];
      // A 10-bit channel gets 1024 entries. A wider channel than 16 bits keeps an empty table,
      // which tells MaskedColour to compute each value instead.
      if (channel.bits <= 16) {
        expand_[c].resize(std::size_t{1} << channel.bits);
        for (std::uint32_t v = 0; v < expand_[c].size(); ++v) {
          expand_[c][v] = ExpandChannel(v, channel.bits);
        }
      }
    }
  }
  if (format.layout == Layout::Indexed && format.bitCount < 8) {
    const int bits = format.bitCount;
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    byteColours_.resize(std::size_t{256} * perByte);
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (int k = 0; k < perByte; ++k) {
        // The leftmost pixel sits in the highest bits. At 4 bits, byte 0x2F gives index 2 for k =
        // 0 (shift 4) and index 15 for k = 1 (shift 0).
        byteColours_[byte * perByte + k] = format.palette[(byte >> (8 - bits * (k + 1))) & mask];
      }
    }
  }
}

// `out` must have room for the picture's width in pixels; `y` serves only to name the place of a
// bad index.
void RowConverter::Convert(const std::uint8_t* row, std::uint32_t* out, int y) const {
  const int w = format_.width;
  switch (format_.layout) {
    case Layout::Indexed:
      ConvertIndexed(row, out, y);
      break;
    case Layout::Bgr24:
      ConvertBgr24(row, out, w);
      break;
    case Layout::Bgrx32:
      for (int x = 0; x < w; ++x) {
        // The stored fourth byte is ignored: the OR sets all its bits whatever it held.
        out[x] = Load32(row + 4 * x) | kOpaque;
      }
      break;
    case Layout::Masked16:
    case Layout::Masked32:
      ConvertMasked(row, out);
      break;
    // Run-length data has no fixed rows to convert, so `out` is left untouched.
    case Layout::Rle8:
    case Layout::Rle4:
      break;
  }
}

void RowConverter::ConvertMasked(const std::uint8_t* row, std::uint32_t* out) const {
  const int w = format_.width;
  const bool sixteen = format_.layout == Layout::Masked16;
  if (scaled_) {
    ScaleSet set;
    for (int c = 0; c < 3; ++c) {
      set.shift[c] = scaledChannels_[c].shift;
      set.mask[c] = scaledChannels_[c].mask;
      set.scale[c] = scaledChannels_[c].scale;
      set.bias[c] = scaledChannels_[c].bias;
    }
    if (sixteen) {
      ConvertByShifts<2>(row, out, w, bytes_, set);
    } else {
      ConvertByShifts<4>(row, out, w, bytes_, set);
    }
    return;
  }
  for (int x = 0; x < w; ++x) {
    out[x] = MaskedColour(sixteen ? Load16(row + 2 * x) : Load32(row + 4 * x));
  }
}

std::uint32_t RowConverter::MaskedColour(std::uint32_t value) const {
  std::uint32_t rgb[3];
  for (int c = 0; c < 3; ++c) {
    const Channel& channel = format_.channels[c];
    // Masking before shifting keeps v below 2^bits, so it stays inside the channel's table.
    const std::uint32_t v = (value & channel.mask) >> channel.shift;
    rgb[c] = expand_[c].empty() ? ExpandChannel(v, channel.bits) : expand_[c][v];
  }
  return kOpaque | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

void RowConverter::ConvertIndexed(const std::uint8_t* row, std::uint32_t* out, int y) const {
  const int w = format_.width;
  const int bits = format_.bitCount;
  const std::uint32_t* palette = format_.palette.data();
  if (bits == 8) {
    // Eight indexes a load.
    int x = 0;
    // The bound keeps the 8-byte load inside the row; the loop after it takes the last 0 to 7
    // pixels.
    for (; x + 8 <= w; x += 8) {
      std::uint64_t indexes;
      std::memcpy(&indexes, row + x, 8);
      // Puts the first pixel's index in the lowest byte, where the shifts below expect it.
      if constexpr (std::endian::native == std::endian::big) {
        indexes = __builtin_bswap64(indexes);
      }
      out[x] = palette[indexes & 0xFF];
      out[x + 1] = palette[(indexes >> 8) & 0xFF];
      out[x + 2] = palette[(indexes >> 16) & 0xFF];
      out[x + 3] = palette[(indexes >> 24) & 0xFF];
      out[x + 4] = palette[(indexes >> 32) & 0xFF];
      out[x + 5] = palette[(indexes >> 40) & 0xFF];
      out[x + 6] = palette[(indexes >> 48) & 0xFF];
      out[x + 7] = palette[indexes >> 56];
    }
    for (; x < w; ++x) {
      out[x] = palette[row[x]];
    }
  } else if (bits == 4) {
    ExpandBytes<2>(row, out, w, byteColours_.data());
  } else if (bits == 2) {
    ExpandBytes<4>(row, out, w, byteColours_.data());
  } else {
    ExpandBytes<8>(row, out, w, byteColours_.data());
  }
  // A palette with a colour for every possible index cannot be overrun, so the extra pass is spent
  // only on shorter ones.
  if (format_.paletteCount != (1 << bits)) {
    CheckIndexes(row, out, y);
  }
}

void RowConverter::CheckIndexes(const std::uint8_t* row, const std::uint32_t* out, int y) const {
  const int w = format_.width;
  const int bits = format_.bitCount;
  // Entries past the palette are 0, so one lookup of them clears the alpha of the AND.
  std::uint32_t all = kOpaque;
  // One AND over the converted row, without a branch per pixel, settles the usual case; the search
  // below runs only once a bad pixel is known to exist.
  for (int x = 0; x < w; ++x) {
    all &= out[x];
  }
  if ((all & kOpaque) == kOpaque) {
    return;
  }
  for (int x = 0; x < w; ++x) {
    if ((out[x] & kOpaque) != kOpaque) {
      // Recovers the index from the stored row, as the output no longer holds it. At 4 bits, x = 5
      // is in byte 2 with shift 8 - 4 * 2 = 0, its low half; at 8 bits the shift is 0 for every x.
      const int perByte = 8 / bits;
      const int shift = 8 - bits * (x % perByte + 1);
      const unsigned index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
      RejectPicture(name_, "the pixel at " + std::to_string(x) + ", " + std::to_string(y) +
                               " has colour index " + std::to_string(index) +
                               ", past its palette of " +
                               Colours(static_cast<std::uint64_t>(format_.paletteCount)));
    }
  }
}

}  // namespace tolvarn::bmp
