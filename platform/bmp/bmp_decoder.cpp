/*
 * Turns BMP files into 32-bit pixels, blue in the low byte and alpha 255, with the picture's top
 * row first. The constructor reads headers, masks and palette, checks them against the file size
 * and settles the layout; Decode then fills the caller's buffer without changing the decoder.
 * Run-length data goes through DecodeRle on the calling thread, while the other layouts go through
 * DecodeRows, which splits the rows among threads. Malformed input ends in Reject, which throws a
 * FatalError that names the picture. DecodeBmp joins both stages for a file held in memory.
 */
#include "platform/bmp/bmp_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include "catalogue/fatal_error.h"
#include "platform/bmp/pixel_buffer.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The target attribute lets one function use SSSE3 while the rest keeps the build's baseline, so
// the choice can wait until run time.
#define TOLVARN_SSSE3_ROWS 1
#include <immintrin.h>
#endif

namespace tolvarn::bmp {
namespace {

constexpr std::uint64_t kFileHeaderBytes = 14;
constexpr std::uint32_t kOpaque = 0xFF000000u;
// One thread per this many bytes of file or picture: below it a thread costs more than
// it saves.
constexpr std::uint64_t kBytesPerThread = std::uint64_t{1} << 20;
// Bytes a thread reads at once unless the options say otherwise; rows of 3000 bytes come 87 at a
// time.
constexpr std::size_t kDefaultBandBytes = std::size_t{256} << 10;

// Values as the header's compression field holds them. Headers shorter than 40 bytes have no such
// field and count as kRgb.
enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

// Little-endian, put together byte by byte, so neither the alignment of p nor the host's byte
// order matters.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The casts come before the shifts because a byte of 0x80 or more shifted left by 24 would not fit
// a signed int.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A 32-bit unsigned argument would be ambiguous between the two overloads, so callers widen it
// first.
std::string Num(std::uint64_t value) { return std::to_string(value); }
std::string Num(std::int64_t value) { return std::to_string(value); }

std::string Colours(std::uint64_t count) {
  return Num(count) + (count == 1 ? " colour" : " colours");
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

// Each argument must be at most 255, or it spills into the channel above it.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return kOpaque | (r << 16) | (g << 8) | b;
}

void ConvertBgr24Plain(const std::uint8_t* row, std::uint32_t* out, int from, int width) {
  for (int x = from; x < width; ++x) {
    const std::uint8_t* p = row + 3 * x;
    out[x] = Rgb(p[2], p[1], p[0]);
  }
}

#if defined(TOLVARN_SSSE3_ROWS)
// Sixteen pixels at a time: four shuffles spread 48 bytes of blue-green-red into 64 bytes of
// blue-green-red-alpha, reading nothing past the pixels converted.
__attribute__((target("ssse3"))) void ConvertBgr24Ssse3(const std::uint8_t* row, std::uint32_t* out,
                                                        int width) {
  // An index of -1 makes the shuffle write a zero byte, which the OR with alpha then fills.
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
    // Pixels 4 to 7 are bytes 12 to 23 of the 48, across two loads: the last 4 bytes of a and the
    // first 8 of b. The alignment brings them to the front, where the shuffle expects them.
    _mm_storeu_si128(q + 1,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread), alpha));
    // Pixels 8 to 11 are bytes 24 to 35: the last 8 bytes of b and the first 4 of c.
    _mm_storeu_si128(q + 2,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread), alpha));
    // Pixels 12 to 15 lie wholly in c, from its byte 4 on. Loading from there instead would read 4
    // bytes past the 48.
    _mm_storeu_si128(q + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), spread), alpha));
  }
  // The up to 15 pixels left over; a width of 35 leaves x at 32 and three pixels to convert here.
  ConvertBgr24Plain(row, out, x, width);
}

const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");
#endif

void ConvertBgr24(const std::uint8_t* row, std::uint32_t* out, int width) {
#if defined(TOLVARN_SSSE3_ROWS)
  if (kHaveSsse3) {
    ConvertBgr24Ssse3(row, out, width);
    return;
  }
#endif
  ConvertBgr24Plain(row, out, 0, width);
}

// The constructor reads a header of an accepted size into a 124-byte buffer, so a larger size
// added here needs a larger buffer there.
bool KnownInfoSize(std::uint32_t size) {
  switch (size) {
    case 12:   // OS/2 1.x
    case 16:   // OS/2 2.x, shortest
    case 40:   // Windows 3.x
    case 52:   // with colour masks
    case 56:   // with colour and alpha masks
    case 64:   // OS/2 2.x, full
    case 108:  // version 4
    case 124:  // version 5
      return true;
    default:
      return false;
  }
}

}  // namespace

// Scales 0..2^bits-1 to 0..255, rounded to nearest: 16 of 5 bits gives (16 * 255 + 15) / 31 = 132.
// bits must be 1 to 32, since 0 would divide by zero; the 64-bit product leaves room for a 32-bit
// value.
std::uint8_t ExpandChannel(std::uint32_t value, int bits) {
  const std::uint64_t max = (std::uint64_t{1} << bits) - 1;
  return static_cast<std::uint8_t>((value * std::uint64_t{255} + max / 2) / max);
}

// Does not return: code after a call relies on the tested condition being met, and switch cases
// that end in a call do not fall through.
void BmpDecoder::Reject(const std::string& reason) const {
  throw FatalError(ErrorKind::BadPicture, name_ + ": " + reason);
}

// The checks run in file order, and later ones build on earlier ones. Once the constructor
// returns, the layout, tables and data range that Decode uses are settled.
BmpDecoder::BmpDecoder(const ByteSource& source, std::string name)
    : source_(source), name_(std::move(name)) {
  const std::uint64_t fileSize = source_.size();
  // Holds the file header and the 4-byte info header size after it. The zero fill and the
  // shortened read let a file of fewer than 18 bytes still be tested for its signature.
  std::uint8_t head[kFileHeaderBytes + 4] = {};
  source_.ReadAt(0, std::span(head, std::min<std::uint64_t>(fileSize, sizeof head)));
  if (fileSize < 2 || head[0] != 'B' || head[1] != 'M') {
    Reject("it does not begin with the BMP signature \"BM\"");
  }
  if (fileSize < sizeof head) {
    Reject("the file ends at byte " + Num(fileSize) + " inside its file header");
  }
  dataOffset_ = U32(head + 10);
  const std::uint32_t infoSize = U32(head + 14);
  if (!KnownInfoSize(infoSize)) {
    Reject("its info header size " + Num(std::uint64_t{infoSize}) +
           " is none of 12, 16, 40, 52, 56, 64, 108 and 124");
  }
  // Moves on below if colour masks follow the info header, so that it marks where the palette may
  // begin.
  std::uint64_t headersEnd = kFileHeaderBytes + infoSize;
  if (fileSize < headersEnd) {
    Reject("the file ends at byte " + Num(fileSize) + " inside its " +
           Num(std::uint64_t{infoSize}) + "-byte info header");
  }
  std::uint8_t info[124] = {};
  source_.ReadAt(kFileHeaderBytes, std::span(info, infoSize));

  const bool core = infoSize == 12;
  const bool os2Full = infoSize == 64;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t sizeImage = 0;
  std::uint32_t colorsUsed = 0;
  // The 12-byte header stores its sides as unsigned 16-bit numbers, so it cannot express a
  // top-down picture.
  if (core) {
    width = U16(info + 4);
    height = U16(info + 6);
    planes = U16(info + 8);
    bitCount_ = U16(info + 10);
  } else {
    width = static_cast<std::int32_t>(U32(info + 4));
    height = static_cast<std::int32_t>(U32(info + 8));
    planes = U16(info + 12);
    bitCount_ = U16(info + 14);
    // The 16-byte header stops after the bit count; the defaults above then stand for an
    // uncompressed picture with no colour count.
    if (infoSize >= 40) {
      compression = U32(info + 16);
      sizeImage = U32(info + 20);
      colorsUsed = U32(info + 32);
    }
  }

  if (planes != 1) {
    Reject("its plane count is " + Num(std::uint64_t{planes}) + ", not 1");
  }
  if (width < 1 || width > kMaxPictureSide) {
    Reject("its width " + Num(width) + " is outside 1 to " + Num(std::int64_t{kMaxPictureSide}));
  }
  topDown_ = height < 0;
  // Negated in 64 bits, so the lowest 32-bit height becomes 2147483648 and is rejected rather than
  // overflowing.
  const std::int64_t rows = topDown_ ? -height : height;
  if (rows < 1 || rows > kMaxPictureSide) {
    Reject("its height " + Num(height) + " is outside 1 to " + Num(std::int64_t{kMaxPictureSide}) +
           " rows, bottom-up or top-down");
  }
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(rows);
  // The 64-bit factor comes first so that the whole product is computed in 64 bits.
  const std::uint64_t decodedBytes = std::uint64_t{4} * width_ * height_;
  if (decodedBytes > kMaxDecodedBytes) {
    Reject("its " + Num(width) + " x " + Num(rows) + " pixels would take " + Num(decodedBytes) +
           " bytes decoded, more than the " + Num(kMaxDecodedBytes) + " allowed");
  }

  const std::string bitCountText = Num(std::uint64_t(bitCount_));
  bool masked = false;
  switch (compression) {
    case kRgb:
      switch (bitCount_) {
        case 1:
        case 2:
        case 4:
        case 8:
          layout_ = Layout::Indexed;
          break;
        case 16:
          layout_ = Layout::Masked16;
          // Five bits per channel, for 16-bit pictures that carry no masks of their own;
          // PrepareMasks works out shifts and widths for these too.
          channels_ = {Channel{0x7C00}, Channel{0x03E0}, Channel{0x001F}};
          break;
        case 24:
          layout_ = Layout::Bgr24;
          break;
        case 32:
          layout_ = Layout::Bgrx32;
          break;
        default:
          Reject("its bit count " + bitCountText + " is none of 1, 2, 4, 8, 16, 24 and 32");
      }
      break;
    case kRle8:
    case kRle4: {
      const int expected = compression == kRle8 ? 8 : 4;
      if (bitCount_ != expected) {
        Reject("it is run-length compressed for " + Num(std::uint64_t(expected)) +
               "-bit pixels but its bit count is " + bitCountText);
      }
      // DecodeRle counts rows from the bottom and does not look at topDown_, so it depends on this
      // check.
      if (topDown_) {
        Reject("it is run-length compressed and top-down, which cannot be");
      }
      layout_ = compression == kRle8 ? Layout::Rle8 : Layout::Rle4;
      break;
    }
    case kBitFields:
    case kAlphaBitFields:
      // In the 64-byte header the value 3 means another coding than in the rest, so it must be
      // caught before the data is taken for masked pixels.
      if (os2Full && compression == kBitFields) {
        Reject("it is compressed with OS/2 Huffman coding, which is not supported");
      }
      if (bitCount_ != 16 && bitCount_ != 32) {
        Reject("it has colour masks but its bit count " + bitCountText + " is neither 16 nor 32");
      }
      layout_ = bitCount_ == 16 ? Layout::Masked16 : Layout::Masked32;
      masked = true;
      break;
    case kJpeg:
      Reject(os2Full ? "it is compressed with OS/2 24-bit run-length coding, which is not supported"
                     : "it holds an embedded JPEG picture, which is not supported");
    case kPng:
      Reject("it holds an embedded PNG picture, which is not supported");
    default:
      Reject("its compression method " + Num(std::uint64_t{compression}) + " is unknown");
  }

  if (masked) {
    // Headers of 52 bytes or more, apart from the OS/2 one, hold the masks at offset 40. Otherwise
    // they follow the header, as three or four 32-bit values; a fourth moves headersEnd but is not
    // used.
    if (infoSize >= 52 && !os2Full) {
      ReadMasks(info + 40);
    } else {
      const std::uint64_t maskBytes = compression == kAlphaBitFields ? 16 : 12;
      if (fileSize < headersEnd + maskBytes) {
        Reject("the file ends at byte " + Num(fileSize) + " inside its colour masks");
      }
      std::uint8_t masks[16];
      source_.ReadAt(headersEnd, std::span(masks, maskBytes));
      ReadMasks(masks);
      headersEnd += maskBytes;
    }
  }
  if (layout_ == Layout::Masked16 || layout_ == Layout::Masked32) {
    PrepareMasks();
  }

  // This check and the next keep the unsigned subtractions dataOffset_ - headersEnd and fileSize -
  // dataOffset_ below from wrapping round.
  if (dataOffset_ < headersEnd) {
    Reject("its pixel data offset " + Num(dataOffset_) +
           " lies inside its headers, which end at byte " + Num(headersEnd));
  }
  if (dataOffset_ > fileSize) {
    Reject("its pixel data offset " + Num(dataOffset_) + " lies past the end of the file at byte " +
           Num(fileSize));
  }

  const bool indexed = bitCount_ <= 8;
  // Palette entries take three bytes after the 12-byte header and four after the others, where the
  // fourth byte is ignored.
  const int entrySize = core ? 3 : 4;
  std::uint64_t paletteCount = colorsUsed;
  if (indexed) {
    const std::uint64_t full = std::uint64_t{1} << bitCount_;
    if (core) {
      // The core header has no colour count: the palette fills the room before the pixels.
      paletteCount = std::min(full, (dataOffset_ - headersEnd) / 3);
      if (paletteCount == 0) {
        Reject("it has no room for a palette before its pixel data at byte " + Num(dataOffset_));
      }
    } else if (paletteCount == 0) {
      paletteCount = full;
    }
  } else if (core) {
    paletteCount = 0;
  }
  // Also checked for pictures of more than 8 bits, whose colour table, if declared, must fit
  // before the pixels though it is not read.
  const std::uint64_t paletteEnd = headersEnd + paletteCount * entrySize;
  if (paletteEnd > dataOffset_) {
    Reject("its palette of " + Colours(paletteCount) + " runs to byte " + Num(paletteEnd) +
           ", past the start of its pixel data at byte " + Num(dataOffset_));
  }
  if (indexed) {
    // A count beyond what the pixels can index is cut: a 4-bit picture that declares 20 colours
    // has 16 read.
    ReadPalette(headersEnd, std::min(paletteCount, std::uint64_t{1} << bitCount_), entrySize);
  }

  std::uint64_t declared = 0;
  if (layout_ == Layout::Rle8 || layout_ == Layout::Rle4) {
    // A size of 0 in the header means that the run-length data reaches to the end of the file.
    declared = sizeImage != 0 ? sizeImage : fileSize - dataOffset_;
    dataSize_ = declared;
  } else {
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16
    // bytes, 15 of them used.
    rowBytes_ = (static_cast<std::uint64_t>(width_) * bitCount_ + 31) / 32 * 4;
    dataSize_ = rowBytes_ * height_;
    // A larger size given in the header must lie within the file too, though the rows alone are
    // decoded.
    declared = std::max<std::uint64_t>(dataSize_, sizeImage);
  }
  if (dataOffset_ + declared > fileSize) {
    Reject("the file ends at byte " + Num(fileSize) + " but its pixel data runs to byte " +
           Num(dataOffset_ + declared));
  }
}

// Takes three little-endian masks in the order red, green, blue.
void BmpDecoder::ReadMasks(const std::uint8_t* masks) {
  for (int c = 0; c < 3; ++c) {
    channels_[c].mask = U32(masks + 4 * c);
  }
}

// Checks the masks and derives shift and width from them: 0x07E0 has shift 5 and, as 0x3F, 6 bits.
// Then it builds the lookup tables, or switches to Bgrx32 when no table is needed.
void BmpDecoder::PrepareMasks() {
  static constexpr const char* kNames[3] = {"red", "green", "blue"};
  for (int c = 0; c < 3; ++c) {
    Channel& channel = channels_[c];
    const std::string which = std::string("its ") + kNames[c] + " colour mask ";
    // Must come before the shift: an empty mask has 32 trailing zeros, and shifting a 32-bit value
    // by 32 is undefined.
    if (channel.mask == 0) {
      Reject(which + "is empty");
    }
    if (bitCount_ == 16 && channel.mask > 0xFFFF) {
      Reject(which + Hex(channel.mask) + " has bits outside the 16-bit pixel");
    }
    channel.shift = std::countr_zero(channel.mask);
    const std::uint32_t bits = channel.mask >> channel.shift;
    // Adding 1 to an unbroken run of low bits clears them all: 0x3F & 0x40 is 0, while a gap as in
    // 5 & 6 leaves 4.
    if ((bits & (bits + 1)) != 0) {
      Reject(which + Hex(channel.mask) + " is not one run of bits");
    }
    channel.bits = std::popcount(bits);
  }
  const std::uint32_t r = channels_[0].mask;
  const std::uint32_t g = channels_[1].mask;
  const std::uint32_t b = channels_[2].mask;
  if ((r & g) != 0 || (r & b) != 0 || (g & b) != 0) {
    Reject("its colour masks " + Hex(r) + ", " + Hex(g) + " and " + Hex(b) + " overlap");
  }

  // With these masks the pixel already has the output's channel order, so setting the alpha is
  // enough.
  if (layout_ == Layout::Masked32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) {
    layout_ = Layout::Bgrx32;
    return;
  }
  for (int c = 0; c < 3; ++c) {
    // Wider channels would need tables of more than 65536 entries. Theirs stay empty, which tells
    // MaskedColour to compute the value instead.
    if (channels_[c].bits <= 16) {
      expand_[c].resize(std::size_t{1} << channels_[c].bits);
      for (std::uint32_t v = 0; v < expand_[c].size(); ++v) {
        expand_[c][v] = ExpandChannel(v, channels_[c].bits);
      }
    }
  }
  // A colour for every 16-bit value pays for itself only on a picture with as many pixels.
  if (layout_ == Layout::Masked16 && std::uint64_t{1} * width_ * height_ >= 65536) {
    lut16_.resize(65536);
    // Comes after the expand_ tables are filled, so that MaskedColour can look the channels up
    // here.
    for (std::uint32_t v = 0; v < 65536; ++v) {
      lut16_[v] = MaskedColour(v);
    }
  }
}

// With the 5-5-5 masks, 0x4210 splits into 16, 16 and 16; each expands to 132, which gives
// 0xFF848484.
std::uint32_t BmpDecoder::MaskedColour(std::uint32_t value) const {
  std::uint32_t rgb[3];
  for (int c = 0; c < 3; ++c) {
    const Channel& channel = channels_[c];
    const std::uint32_t v = (value & channel.mask) >> channel.shift;
    rgb[c] = expand_[c].empty() ? ExpandChannel(v, channel.bits) : expand_[c][v];
  }
  return Rgb(rgb[0], rgb[1], rgb[2]);
}

// Entries are stored blue, green, red. Those read here get alpha 255, by which ConvertIndexedRow
// tells them from entries the file lacks.
void BmpDecoder::ReadPalette(std::uint64_t start, std::uint64_t count, int entrySize) {
  std::vector<std::uint8_t> bytes(count * entrySize);
  source_.ReadAt(start, bytes);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = bytes.data() + i * entrySize;
    palette_[i] = Rgb(entry[2], entry[1], entry[0]);
  }
  paletteCount_ = static_cast<int>(count);
}

// stride counts pixels, not bytes, and must be at least the width; the buffer needs room for
// stride * (height - 1) + width pixels.
void BmpDecoder::Decode(std::uint32_t* pixels, std::size_t stride,
                        const DecodeOptions& options) const {
  if (layout_ == Layout::Rle8 || layout_ == Layout::Rle4) {
    DecodeRle(pixels, stride);
  } else {
    DecodeRows(pixels, stride, options);
  }
}

void BmpDecoder::DecodeRows(std::uint32_t* pixels, std::size_t stride,
                            const DecodeOptions& options) const {
  const std::uint64_t rows = static_cast<std::uint64_t>(height_);
  std::uint64_t threads = options.threads;
  if (threads == 0) {
    // The larger of the bytes read and the bytes written: 1000 x 1000 pixels of 24 bits write
    // 4000000 bytes, which is work for at most 3 threads.
    const std::uint64_t work = std::max(dataSize_, std::uint64_t{4} * width_ * height_);
    threads =
        std::min<std::uint64_t>(UsableCores(), std::max<std::uint64_t>(1, work / kBytesPerThread));
  }
  // With no more shares than rows, no share is empty: 10 rows on 4 threads split into 0-1, 2-4,
  // 5-6 and 7-9.
  threads = std::min(threads, rows);
  const std::size_t band = options.bandBytes != 0 ? options.bandBytes : kDefaultBandBytes;
  // A row longer than the band is still read whole, one row at a time.
  const std::uint64_t rowsPerRead = std::max<std::uint64_t>(1, band / rowBytes_);

  // Thread t converts the file's rows [t * rows / threads, (t + 1) * rows / threads), the
  // calling thread the first share and any whose thread could not be started.
  std::vector<std::exception_ptr> failures(threads);
  std::vector<std::thread> workers;
  std::vector<std::uint64_t> inline_shares{0};
  // An exception that left a thread's function would end the program, so it is kept in the share's
  // slot until the threads are joined.
  auto run = [&](std::uint64_t share) {
    try {
      DecodeBand(share * rows / threads, (share + 1) * rows / threads, rowsPerRead, pixels, stride);
    } catch (...) {
      failures[share] = std::current_exception();
    }
  };
  // Reserved before the first thread starts: if growing the vector failed later, unwinding would
  // destroy running threads, which calls std::terminate.
  workers.reserve(threads - 1);
  for (std::uint64_t share = 1; share < threads; ++share) {
    try {
      workers.emplace_back(run, share);
    } catch (const std::system_error&) {
      inline_shares.push_back(share);
    }
  }
  for (const std::uint64_t share : inline_shares) {
    run(share);
  }
  // The workers use this function's locals by reference, so they must finish before a failure is
  // rethrown or the function returns.
  for (std::thread& worker : workers) {
    worker.join();
  }
  // The first failure in file order, whatever the number of threads.
  for (const std::exception_ptr& failure : failures) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
}

// Runs on several threads at once: bands write to separate rows of the picture, but they share
// source_, whose ReadAt must therefore allow concurrent calls.
void BmpDecoder::DecodeBand(std::uint64_t firstRow, std::uint64_t endRow, std::uint64_t rowsPerRead,
                            std::uint32_t* pixels, std::size_t stride) const {
  std::vector<std::uint8_t> buffer(std::min(rowsPerRead, endRow - firstRow) * rowBytes_);
  for (std::uint64_t row = firstRow; row < endRow; row += rowsPerRead) {
    const std::uint64_t count = std::min(rowsPerRead, endRow - row);
    source_.ReadAt(dataOffset_ + row * rowBytes_, std::span(buffer.data(), count * rowBytes_));
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t fileRow = row + i;
      // Bottom-up files begin with the lowest row: of 10 rows, file row 0 goes to y = 9.
      const int y = static_cast<int>(topDown_ ? fileRow : height_ - 1 - fileRow);
      ConvertRow(buffer.data() + i * rowBytes_, pixels + static_cast<std::size_t>(y) * stride, y);
    }
  }
}

void BmpDecoder::ConvertRow(const std::uint8_t* row, std::uint32_t* out, int y) const {
  const int w = width_;
  switch (layout_) {
    case Layout::Indexed:
      ConvertIndexedRow(row, out, y);
      break;
    case Layout::Masked16:
      if (lut16_.empty()) {
        for (int x = 0; x < w; ++x) {
          out[x] = MaskedColour(U16(row + 2 * x));
        }
      } else {
        for (int x = 0; x < w; ++x) {
          out[x] = lut16_[U16(row + 2 * x)];
        }
      }
      break;
    case Layout::Bgr24:
      ConvertBgr24(row, out, w);
      break;
    case Layout::Bgrx32:
      for (int x = 0; x < w; ++x) {
        // Read as little-endian, the bytes already stand as in Rgb; the OR overwrites whatever the
        // fourth byte holds.
        out[x] = U32(row + 4 * x) | kOpaque;
      }
      break;
    case Layout::Masked32:
      for (int x = 0; x < w; ++x) {
        out[x] = MaskedColour(U32(row + 4 * x));
      }
      break;
    // Decode sends these layouts to DecodeRle, so their data does not come here as rows.
    case Layout::Rle8:
    case Layout::Rle4:
      break;
  }
}

// Looks indexes up first and checks them afterwards, which keeps the test out of the main loops.
// palette_ must therefore have an entry for every index the bit count can form, 256 for 8 bits.
void BmpDecoder::ConvertIndexedRow(const std::uint8_t* row, std::uint32_t* out, int y) const {
  const int w = width_;
  const int bits = bitCount_;
  const std::uint32_t* palette = palette_.data();
  if (bits == 8) {
    for (int x = 0; x < w; ++x) {
      out[x] = palette[row[x]];
    }
  } else {
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel is in the highest bits: at 2 bits, x = 5 is the second pixel of byte 1,
      // with shift 8 - 2 * 2 = 4.
      const int shift = 8 - bits * (x % perByte + 1);
      out[x] = palette[(row[x / perByte] >> shift) & mask];
    }
  }
  if (paletteCount_ == (1 << bits)) {
    return;
  }
  // Entries past the palette are 0, so one lookup of them clears the alpha of the AND.
  std::uint32_t all = kOpaque;
  for (int x = 0; x < w; ++x) {
    all &= out[x];
  }
  if ((all & kOpaque) == kOpaque) {
    return;
  }
  // Goes over the row again to find the leftmost bad pixel for the message. The shift formula also
  // holds for 8 bits, where it gives 0.
  for (int x = 0; x < w; ++x) {
    if ((out[x] & kOpaque) != kOpaque) {
      const int perByte = 8 / bits;
      const int shift = 8 - bits * (x % perByte + 1);
      const unsigned index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
      Reject("the pixel at " + Num(std::int64_t{x}) + ", " + Num(std::int64_t{y}) +
             " has colour index " + Num(std::uint64_t{index}) + ", past its palette of " +
             Colours(static_cast<std::uint64_t>(paletteCount_)));
    }
  }
}

// One pass on one thread, because where a code writes depends on the codes before it. The position
// moves forward only, and the pixels before it in file order are already written, either from the
// data or as background.
void BmpDecoder::DecodeRle(std::uint32_t* pixels, std::size_t stride) const {
  std::vector<std::uint8_t> data(dataSize_);
  source_.ReadAt(dataOffset_, data);
  const bool four = layout_ == Layout::Rle4;
  const int w = width_;
  const int h = height_;
  const std::uint32_t background = palette_[0];
  // The position in file order: rows from the bottom.
  int x = 0;
  int y = 0;
  auto rowAt = [&](int fileRow) {
    return pixels + static_cast<std::size_t>(h - 1 - fileRow) * stride;
  };
  // Skipped pixels, up to (toX, toY) in file order, take the background colour.
  auto skipTo = [&](int toX, int toY) {
    for (; y < toY; ++y, x = 0) {
      std::fill(rowAt(y) + x, rowAt(y) + w, background);
    }
    if (y < h) {
      std::fill(rowAt(y) + x, rowAt(y) + toX, background);
    }
    x = toX;
  };
  std::size_t p = 0;
  auto where = [&](std::size_t at) { return Num(dataOffset_ + at); };
  auto colour = [&](unsigned index, std::size_t at) {
    if (index >= static_cast<unsigned>(paletteCount_)) {
      Reject("its run-length data at byte " + where(at) + " uses colour index " +
             Num(std::uint64_t{index}) + ", past its palette of " +
             Colours(static_cast<std::uint64_t>(paletteCount_)));
    }
    return palette_[index];
  };
  // Must precede rowAt and the writes of a run. x may equal w after a full row; a run does not
  // wrap, so the data must end the line first.
  auto checkRun = [&](int count, std::size_t at) {
    if (y >= h) {
      Reject("its run-length data at byte " + where(at) + " lies past the last row");
    }
    if (x + count > w) {
      Reject("its run-length data at byte " + where(at) + " runs " + Num(std::int64_t{count}) +
             " pixels from column " + Num(std::int64_t{x}) + ", past the end of its row");
    }
  };
  for (;;) {
    const std::size_t at = p;
    // p does not pass data.size(), since each step forward is checked first; the unsigned
    // difference thus cannot wrap.
    if (data.size() - p < 2) {
      Reject("its run-length data ends at byte " + where(data.size()) +
             " without an end-of-picture marker");
    }
    const unsigned count = data[p];
    const unsigned value = data[p + 1];
    p += 2;
    if (count > 0) {
      checkRun(static_cast<int>(count), at);
      std::uint32_t* out = rowAt(y) + x;
      if (four) {
        // A 4-bit run alternates the two halves of its byte: count 5 with 0x12 gives 1, 2, 1, 2,
        // 1. A run of one pixel does not use the low half, so that index is not checked.
        const std::uint32_t pair[2] = {colour(value >> 4, at),
                                       count > 1 ? colour(value & 15, at) : 0};
        for (unsigned i = 0; i < count; ++i) {
          out[i] = pair[i & 1];
        }
      } else {
        std::fill(out, out + count, colour(value, at));
      }
      x += static_cast<int>(count);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        if (y >= h) {
          Reject("its run-length data at byte " + where(at) + " ends a line past the last row");
        }
        skipTo(0, y + 1);
        break;
      case 1:  // end of picture
        // Fills what remains of the picture with the background; bytes after the marker are not
        // looked at.
        skipTo(0, h);
        return;
      case 2: {  // move right and up
        if (data.size() - p < 2) {
          Reject("its run-length data ends at byte " + where(data.size()) +
                 " without an end-of-picture marker");
        }
        const int toX = x + data[p];
        const int toY = y + data[p + 1];
        p += 2;
        // toX may equal w, just past the last column, but toY must name an existing row.
        if (toY >= h || toX > w) {
          Reject("its run-length data at byte " + where(at) + " moves out of the picture");
        }
        skipTo(toX, toY);
        break;
      }
      default: {  // a run of literal pixels, padded to an even number of bytes
        // Five 4-bit pixels take 3 bytes and are padded to 4; five 8-bit pixels take 5 and are
        // padded to 6. The padding must be present in the data too.
        const unsigned bytes = four ? (value + 1) / 2 : value;
        const unsigned padded = bytes + (bytes & 1);
        if (data.size() - p < padded) {
          Reject("its run-length data ends at byte " + where(data.size()) +
                 " inside a run of literal pixels");
        }
        checkRun(static_cast<int>(value), at);
        std::uint32_t* out = rowAt(y) + x;
        for (unsigned i = 0; i < value; ++i) {
          const unsigned index =
              four ? (data[p + i / 2] >> ((i & 1) != 0 ? 0 : 4)) & 15 : data[p + i];
          out[i] = colour(index, at);
        }
        p += padded;
        x += static_cast<int>(value);
        break;
      }
    }
  }
}

// The decoder is built before the pixels are allocated, so a header that asks for more than
// kMaxDecodedBytes is rejected first. Rows are packed, with the stride equal to the width.
DecodedPicture DecodeBmp(std::span<const std::uint8_t> bytes, const std::string& name,
                         const DecodeOptions& options) {
  const MemorySource source(bytes);
  const BmpDecoder decoder(source, name);
  DecodedPicture picture;
  picture.width = decoder.width();
  picture.height = decoder.height();
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  decoder.Decode(picture.pixels.data(), static_cast<std::size_t>(picture.width), options);
  return picture;
}

}  // namespace tolvarn::bmp
