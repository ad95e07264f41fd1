/*
 * Turns one stored row of an uncompressed picture into 32-bit pixels with opaque alpha. The
 * constructor does the work that depends only on the format: channel scales or tables for masked
 * layouts, and the colours of every byte value for indexed pictures under 4 bits a pixel. convert
 * then picks a path by layout, and by vector level where there is a faster loop, with plain code
 * finishing what whole vectors do not cover. Indexed rows are converted first and checked
 * afterwards, since a colour index past the palette shows up as a pixel without alpha.
 */
#include "bmp/row_converter.h"

#include <cstring>

#include "bmp/vector_kernels.h"

namespace tolvarn::bmp {
namespace {

void ConvertBgr24Plain(const std::uint8_t* row, std::uint32_t* out, int from, int width) {
  for (int x = from; x < width; ++x) {
    const std::uint8_t* p = row + 3 * x;
    // Blue comes first in the file and ends in the lowest byte: bytes 0x10, 0x20, 0x30 give
    // 0x302010 plus the alpha.
    out[x] = kOpaque | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
}

#if defined(TOLVARN_SSE_KERNELS)
// Four pixels at a time: the unused byte becomes the opaque alpha. The compiler makes as
// much of the plain loop on x86, but not in WebAssembly.
TOLVARN_TARGET("sse2")
int ConvertBgrx32Sse2(const std::uint8_t* row, std::uint32_t* out, int width) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(v, alpha));
  }
  // The number of pixels done, a multiple of 4; the caller converts the up to three that remain.
  return x;
}

// Sixteen pixels at a time: four shuffles spread 48 bytes of blue-green-red into 64 bytes of
// blue-green-red-alpha, reading nothing past the pixels converted.
TOLVARN_TARGET("ssse3")
void ConvertBgr24Ssse3(const std::uint8_t* row, std::uint32_t* out, int width) {
  // An index of -1 makes the shuffle write 0, which leaves the fourth byte of each pixel free for
  // the alpha.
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
    // Pixels 4 to 7 are bytes 12 to 27 of the 48 or fewer, so they straddle a and b: the last 4
    // bytes of a, then the first 8 of b.
    _mm_storeu_si128(q + 1,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread), alpha));
    // Pixels 8 to 11 start at byte 24, which is byte 8 of b, and end in c.
    _mm_storeu_si128(q + 2,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread), alpha));
    // Pixels 12 to 15 lie wholly in c, from its byte 4 on.
    _mm_storeu_si128(q + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), spread), alpha));
  }
  // For a width of 35 the loop stops at x = 32 and this converts the last three pixels.
  ConvertBgr24Plain(row, out, x, width);
}
#endif

void ConvertBgr24(const std::uint8_t* row, std::uint32_t* out, int width,
                  [[maybe_unused]] VectorLevel level) {
#if defined(TOLVARN_SSE_KERNELS)
  if (level >= VectorLevel::Ssse3) {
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
  const int whole = width / PerByte;
  for (int i = 0; i < whole; ++i) {
    std::memcpy(out + i * PerByte, colours + row[i] * PerByte, sizeof(std::uint32_t) * PerByte);
  }
  // The last byte may hold fewer pixels than it has room for. With 13 pixels at 8 a byte, whole is
  // 1 and the first 5 colours of row[1] are copied. When nothing is left over, row[whole] is not
  // read, as it would lie past the pixels.
  if (const int rest = width - whole * PerByte; rest > 0) {
    std::memcpy(out + whole * PerByte, colours + row[whole] * PerByte,
                sizeof(std::uint32_t) * rest);
  }
}

}  // namespace

RowConverter::RowConverter(const BmpFormat& format, const std::string& name)
    : format_(format), name_(name), palette4_(format.palette.data()) {
  if (format.layout == Layout::Masked16 || format.layout == Layout::Masked32) {
    scales_ = ScaleChannels(format.channels);
    // Stays true only if all three channels are 8 bits wide; ConvertByShifts is told so.
    bytes_ = true;
    for (int c = 0; c < 3; ++c) {
      bytes_ = bytes_ && format.channels[c].bits == 8;
    }
    // Tables are built only when there are no scales, as maskedColour is then called for every
    // pixel. A 5-bit channel gets 32 entries.
    for (int c = 0; c < 3 && !scales_; ++c) {
      const Channel& channel = format.channels[c];
      // A wider channel would need a very large table, so its entry stays empty and maskedColour
      // expands each value as it comes.
      if (channel.bits <= 16) {
        expand_[c].resize(std::size_t{1} << channel.bits);
        for (std::uint32_t v = 0; v < expand_[c].size(); ++v) {
          expand_[c][v] = ExpandChannel(v, channel.bits);
        }
      }
    }
  }
  if (format.layout == Layout::Indexed && format.bitCount < 4) {
    const int bits = format.bitCount;
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    byteColours_.resize(std::size_t{256} * perByte);
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (int k = 0; k < perByte; ++k) {
        // The leftmost pixel is in the highest bits. At 2 bits a pixel, byte 0x1B gives the
        // indexes 0, 1, 2, 3 by shifts of 6, 4, 2 and 0, stored at entries 108 to 111.
        byteColours_[byte * perByte + k] = format.palette[(byte >> (8 - bits * (k + 1))) & mask];
      }
    }
  }
}

// y serves only to name the pixel in an error; the caller passes the row's own address.
void RowConverter::convert(const std::uint8_t* row, std::uint32_t* out, int y,
                           VectorLevel level) const {
  const int w = format_.width;
  switch (format_.layout) {
    case Layout::Indexed:
      convertIndexed(row, out, y, level);
      break;
    case Layout::Bgr24:
      ConvertBgr24(row, out, w, level);
      break;
    case Layout::Bgrx32: {
      int x = 0;
#if defined(TOLVARN_SSE_KERNELS)
      if (level >= VectorLevel::Sse2) {
        x = ConvertBgrx32Sse2(row, out, w);
      }
#endif
      // Finishes the vector loop's remainder, or does the whole row where that loop did not run
      // and x is still 0.
      for (; x < w; ++x) {
        out[x] = Load32(row + 4 * x) | kOpaque;
      }
      break;
    }
    case Layout::Masked16:
    case Layout::Masked32:
      convertMasked(row, out, level);
      break;
    // Run-length data has no fixed rows, so nothing is written to out.
    case Layout::Rle8:
    case Layout::Rle4:
      break;
  }
}

void RowConverter::convertMasked(const std::uint8_t* row, std::uint32_t* out,
                                 VectorLevel level) const {
  const int w = format_.width;
  const bool sixteen = format_.layout == Layout::Masked16;
  if (scales_) {
    if (sixteen) {
      ConvertByShifts<2>(row, out, w, bytes_, *scales_, level);
    } else {
      ConvertByShifts<4>(row, out, w, bytes_, *scales_, level);
    }
    return;
  }
  for (int x = 0; x < w; ++x) {
    out[x] = maskedColour(sixteen ? Load16(row + 2 * x) : Load32(row + 4 * x));
  }
}

std::uint32_t RowConverter::maskedColour(std::uint32_t value) const {
  std::uint32_t rgb[3];
  for (int c = 0; c < 3; ++c) {
    const Channel& channel = format_.channels[c];
    // Moves the channel down to bit 0, so that v can index its table: mask 0x7C00 with shift 10
    // turns 0x7C00 into 31, the last of 32 entries.
    const std::uint32_t v = (value & channel.mask) >> channel.shift;
    rgb[c] = expand_[c].empty() ? ExpandChannel(v, channel.bits) : expand_[c][v];
  }
  return kOpaque | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

void RowConverter::convertIndexed(const std::uint8_t* row, std::uint32_t* out, int y,
                                  VectorLevel level) const {
  const int w = format_.width;
  const int bits = format_.bitCount;
  if (bits == 8) {
    LookUp8(row, out, w, format_.palette.data(), level);
  } else if (bits == 4) {
    palette4_.lookUp(row, out, w, level);
  } else if (bits == 2) {
    ExpandBytes<4>(row, out, w, byteColours_.data());
  } else {
    ExpandBytes<8>(row, out, w, byteColours_.data());
  }
  // With a full palette, such as 256 colours at 8 bits, every index has an entry and the check can
  // be skipped.
  if (format_.paletteCount != (1 << bits)) {
    checkIndexes(row, out, y);
  }
}

// Must run after the row's lookup, as it finds bad indexes by the colours in out and goes back to
// row only to name the one it reports.
void RowConverter::checkIndexes(const std::uint8_t* row, const std::uint32_t* out, int y) const {
  const int w = format_.width;
  const int bits = format_.bitCount;
  // Entries past the palette are 0, so one lookup of them clears the alpha of the AND.
  std::uint32_t all = kOpaque;
  for (int x = 0; x < w; ++x) {
    all &= out[x];
  }
  if ((all & kOpaque) == kOpaque) {
    return;
  }
  // Reached only if some pixel lacks its alpha; the leftmost such pixel is reported.
  for (int x = 0; x < w; ++x) {
    if ((out[x] & kOpaque) != kOpaque) {
      const int perByte = 8 / bits;
      // At 4 bits, x = 5 is the second pixel of row[2]: the shift is 8 - 4 * 2 = 0, the low
      // nibble.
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
