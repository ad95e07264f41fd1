/*
 * Reads a BMP file's headers, colour masks and palette into a BmpFormat, and rejects a file whose
 * parts contradict each other or do not fit in it. FormatReader does this in steps that share the
 * raw header, the format being filled and headersEnd_, the byte where the parts read so far end.
 * Each step relies on the checks of the earlier ones, so their order matters. A fault leaves
 * through RejectPicture as a BadPicture error, so a caller never receives a half-filled format.
 */
#include "bmp/bmp_format.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <span>

#include "catalogue/fatal_error.h"

namespace tolvarn::bmp {
namespace {

constexpr std::uint64_t kFileHeaderBytes = 14;

// The values as stored in the file. Under the 64-byte OS/2 header, 3 and 4 have other meanings,
// which chooseLayout sorts out.
enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

// Putting the number together from single bytes makes it independent of the pointer's alignment
// and the machine's byte order.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// With these two overloads a 32-bit argument would be ambiguous, which is why callers widen theirs
// first.
std::string Num(std::uint64_t value) { return std::to_string(value); }
std::string Num(std::int64_t value) { return std::to_string(value); }

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

// The largest size accepted, 124, is also the length of Header::info, so an accepted header fits
// there whole. A larger size added here needs a larger array.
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

// The fields of the file and info headers as stored.
struct Header {
  std::uint64_t fileSize = 0;
  std::uint32_t infoSize = 0;
  // Both sides are wider than their stored fields, so that even the lowest 32-bit height,
  // -2147483648, can be negated in checkSize without overflow.
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t sizeImage = 0;
  std::uint32_t colorsUsed = 0;
  std::uint8_t info[124] = {};  // the info header, for the masks held inside it

  // The 12-byte header has 16-bit sides, no compression or colour count, and 3-byte palette
  // entries.
  bool core() const { return infoSize == 12; }
  bool os2Full() const { return infoSize == 64; }
};

// The steps of reading a format, in the order the file holds its parts.
class FormatReader {
 public:
  FormatReader(const ByteSource& source, const std::string& name) : source_(source), name_(name) {}

  // Masks come before the offset check because they may move headersEnd_. The offset check comes
  // before the palette, whose room is the difference between the two. The data size comes last and
  // uses the layout and offset settled by then.
  BmpFormat read() {
    readHeaders();
    checkSize();
    chooseLayout();
    if (format_.layout == Layout::Masked16 || format_.layout == Layout::Masked32) {
      readMasks();
    }
    checkDataOffset();
    readPalette();
    checkDataFits();
    return format_;
  }

 private:
  [[noreturn]] void reject(const std::string& reason) const { RejectPicture(name_, reason); }

  void readHeaders() {
    const std::uint64_t fileSize = source_.size();
    std::uint8_t head[kFileHeaderBytes + 4] = {};
    // A file shorter than 18 bytes is read as far as it goes and the rest stays zero, so a short
    // file that is no BMP is told about its signature and not about its length.
    source_.readAt(0, std::span(head, std::min<std::uint64_t>(fileSize, sizeof head)));
    if (fileSize < 2 || head[0] != 'B' || head[1] != 'M') {
      reject("it does not begin with the BMP signature \"BM\"");
    }
    if (fileSize < sizeof head) {
      reject("the file ends at byte " + Num(fileSize) + " inside its file header");
    }
    header_.fileSize = fileSize;
    format_.dataOffset = U32(head + 10);
    // The info header begins with its own size, which is why the first read goes 4 bytes past the
    // file header.
    header_.infoSize = U32(head + 14);
    if (!KnownInfoSize(header_.infoSize)) {
      reject("its info header size " + Num(std::uint64_t{header_.infoSize}) +
             " is none of 12, 16, 40, 52, 56, 64, 108 and 124");
    }
    headersEnd_ = kFileHeaderBytes + header_.infoSize;
    if (fileSize < headersEnd_) {
      reject("the file ends at byte " + Num(fileSize) + " inside its " +
             Num(std::uint64_t{header_.infoSize}) + "-byte info header");
    }
    const std::uint8_t* info = header_.info;
    // Reads the info header again from its size field on, so the offsets used below count from the
    // header's start.
    source_.readAt(kFileHeaderBytes, std::span(header_.info, header_.infoSize));
    if (header_.core()) {
      header_.width = U16(info + 4);
      header_.height = U16(info + 6);
      header_.planes = U16(info + 8);
      format_.bitCount = U16(info + 10);
      return;
    }
    header_.width = static_cast<std::int32_t>(U32(info + 4));
    // The cast to a signed 32-bit number keeps the sign: 0xFFFFFF9C becomes -100, a top-down
    // picture of 100 rows.
    header_.height = static_cast<std::int32_t>(U32(info + 8));
    header_.planes = U16(info + 12);
    format_.bitCount = U16(info + 14);
    // The 16-byte header ends after the bit count, so the compression stays kRgb and the image
    // size and colour count stay 0.
    if (header_.infoSize >= 40) {
      header_.compression = U32(info + 16);
      header_.sizeImage = U32(info + 20);
      header_.colorsUsed = U32(info + 32);
    }
  }

  void checkSize() {
    if (header_.planes != 1) {
      reject("its plane count is " + Num(std::uint64_t{header_.planes}) + ", not 1");
    }
    const std::int64_t width = header_.width;
    const std::int64_t height = header_.height;
    if (width < 1 || width > kMaxPictureSide) {
      reject("its width " + Num(width) + " is outside 1 to " + Num(std::int64_t{kMaxPictureSide}));
    }
    format_.topDown = height < 0;
    const std::int64_t rows = format_.topDown ? -height : height;
    if (rows < 1 || rows > kMaxPictureSide) {
      reject("its height " + Num(height) + " is outside 1 to " +
             Num(std::int64_t{kMaxPictureSide}) + " rows, bottom-up or top-down");
    }
    format_.width = static_cast<int>(width);
    format_.height = static_cast<int>(rows);
    // Sides that each pass can still make too large a picture together. Starting from a 64-bit 4
    // keeps the product from overflowing int.
    const std::uint64_t decodedBytes = std::uint64_t{4} * format_.width * format_.height;
    if (decodedBytes > kMaxDecodedBytes) {
      reject("its " + Num(width) + " x " + Num(rows) + " pixels would take " + Num(decodedBytes) +
             " bytes decoded, more than the " + Num(kMaxDecodedBytes) + " allowed");
    }
  }

  // Uncompressed 16-bit pixels are given a masked layout as well, so that they pass through
  // readMasks and receive the default masks. Uncompressed 32-bit pixels need no masks and skip
  // that step.
  void chooseLayout() {
    const int bitCount = format_.bitCount;
    const std::string bitCountText = Num(std::uint64_t(bitCount));
    const std::uint32_t compression = header_.compression;
    switch (compression) {
      case kRgb:
        switch (bitCount) {
          case 1:
          case 2:
          case 4:
          case 8:
            format_.layout = Layout::Indexed;
            return;
          case 16:
            format_.layout = Layout::Masked16;
            return;
          case 24:
            format_.layout = Layout::Bgr24;
            return;
          case 32:
            format_.layout = Layout::Bgrx32;
            return;
          default:
            reject("its bit count " + bitCountText + " is none of 1, 2, 4, 8, 16, 24 and 32");
        }
      case kRle8:
      case kRle4: {
        const int expected = compression == kRle8 ? 8 : 4;
        if (bitCount != expected) {
          reject("it is run-length compressed for " + Num(std::uint64_t(expected)) +
                 "-bit pixels but its bit count is " + bitCountText);
        }
        if (format_.topDown) {
          reject("it is run-length compressed and top-down, which cannot be");
        }
        format_.layout = compression == kRle8 ? Layout::Rle8 : Layout::Rle4;
        return;
      }
      case kBitFields:
      case kAlphaBitFields:
        // This comes before the bit count check, so that such a file is rejected for its coding
        // and not for a bit count that masks would not allow.
        if (header_.os2Full() && compression == kBitFields) {
          reject("it is compressed with OS/2 Huffman coding, which is not supported");
        }
        if (bitCount != 16 && bitCount != 32) {
          reject("it has colour masks but its bit count " + bitCountText + " is neither 16 nor 32");
        }
        format_.layout = bitCount == 16 ? Layout::Masked16 : Layout::Masked32;
        return;
      case kJpeg:
        reject(header_.os2Full()
                   ? "it is compressed with OS/2 24-bit run-length coding, which is not supported"
                   : "it holds an embedded JPEG picture, which is not supported");
      case kPng:
        reject("it holds an embedded PNG picture, which is not supported");
      default:
        reject("its compression method " + Num(std::uint64_t{compression}) + " is unknown");
    }
  }

  // The masks of a bit-fields file, inside a long enough info header or after it; a 16-bit
  // file without bit fields has the 5-5-5 masks.
  void readMasks() {
    std::array<std::uint32_t, 3> masks = {0x7C00, 0x03E0, 0x001F};
    const std::uint32_t compression = header_.compression;
    if (compression == kBitFields || compression == kAlphaBitFields) {
      std::uint8_t stored[16];
      const std::uint8_t* from = header_.info + 40;
      // Headers of 52 bytes or more hold the masks at offset 40, except the OS/2 one, which is
      // treated like the shorter ones. After a 40-byte header, three masks move headersEnd_ from
      // 54 to 66.
      if (header_.infoSize < 52 || header_.os2Full()) {
        const std::uint64_t maskBytes = compression == kAlphaBitFields ? 16 : 12;
        if (header_.fileSize < headersEnd_ + maskBytes) {
          reject("the file ends at byte " + Num(header_.fileSize) + " inside its colour masks");
        }
        source_.readAt(headersEnd_, std::span(stored, maskBytes));
        headersEnd_ += maskBytes;
        from = stored;
      }
      // Takes red, green and blue; a fourth, alpha mask is stepped over and not used.
      for (int c = 0; c < 3; ++c) {
        masks[c] = U32(from + 4 * c);
      }
    }
    checkMasks(masks);
  }

  void checkMasks(const std::array<std::uint32_t, 3>& masks) {
    static constexpr const char* kNames[3] = {"red", "green", "blue"};
    for (int c = 0; c < 3; ++c) {
      Channel& channel = format_.channels[c];
      channel.mask = masks[c];
      const std::string which = std::string("its ") + kNames[c] + " colour mask ";
      // Has to come before the shift: an empty mask has 32 trailing zeros, and shifting a 32-bit
      // value by 32 is undefined.
      if (channel.mask == 0) {
        reject(which + "is empty");
      }
      if (format_.bitCount == 16 && channel.mask > 0xFFFF) {
        reject(which + Hex(channel.mask) + " has bits outside the 16-bit pixel");
      }
      channel.shift = std::countr_zero(channel.mask);
      const std::uint32_t bits = channel.mask >> channel.shift;
      // One run of bits, shifted down, is 2^n - 1 and shares no bit with its successor. 0x03E0
      // becomes 0x1F, and 0x1F & 0x20 is 0; 0x0500 becomes 5, and 5 & 6 is 4, so it is rejected.
      if ((bits & (bits + 1)) != 0) {
        reject(which + Hex(channel.mask) + " is not one run of bits");
      }
      channel.bits = std::popcount(bits);
    }
    const std::uint32_t r = masks[0];
    const std::uint32_t g = masks[1];
    const std::uint32_t b = masks[2];
    if ((r & g) != 0 || (r & b) != 0 || (g & b) != 0) {
      reject("its colour masks " + Hex(r) + ", " + Hex(g) + " and " + Hex(b) + " overlap");
    }
    // These masks describe the pixels of an uncompressed 32-bit file, so both kinds end up with
    // the same layout.
    if (format_.layout == Layout::Masked32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) {
      format_.layout = Layout::Bgrx32;
    }
  }

  // Later steps subtract headersEnd_ from the offset and the offset from the file size. Both are
  // unsigned, and without these two checks the differences could wrap to huge numbers.
  void checkDataOffset() const {
    const std::uint64_t offset = format_.dataOffset;
    if (offset < headersEnd_) {
      reject("its pixel data offset " + Num(offset) +
             " lies inside its headers, which end at byte " + Num(headersEnd_));
    }
    if (offset > header_.fileSize) {
      reject("its pixel data offset " + Num(offset) + " lies past the end of the file at byte " +
             Num(header_.fileSize));
    }
  }

  void readPalette() {
    const bool indexed = format_.bitCount <= 8;
    const bool core = header_.core();
    const std::uint64_t dataOffset = format_.dataOffset;
    std::uint64_t count = header_.colorsUsed;
    if (indexed) {
      const std::uint64_t full = std::uint64_t{1} << format_.bitCount;
      if (core) {
        // The core header has no colour count: the palette fills the room before the pixels.
        count = std::min(full, (dataOffset - headersEnd_) / 3);
        // With headers ending at byte 26 and pixels at 74, the room is 48 / 3 = 16 entries. Fewer
        // than 3 bytes of room leave none.
        if (count == 0) {
          reject("it has no room for a palette before its pixel data at byte " + Num(dataOffset));
        }
      } else if (count == 0) {
        // A stored count of 0 stands for the full palette, 256 entries at 8 bits.
        count = full;
      }
    } else if (core) {
      count = 0;
    }
    const int entrySize = core ? 3 : 4;
    // The whole stated palette must fit before the pixels, even for pictures that do not index it.
    // In 64 bits the largest 32-bit count times 4 cannot overflow.
    const std::uint64_t paletteEnd = headersEnd_ + count * entrySize;
    if (paletteEnd > dataOffset) {
      reject("its palette of " + Colours(count) + " runs to byte " + Num(paletteEnd) +
             ", past the start of its pixel data at byte " + Num(dataOffset));
    }
    if (!indexed) {
      return;
    }
    // A file may state more colours than its indexes reach: of 300 at 8 bits the first 256 are
    // read, which is also all that the buffer holds.
    const std::uint64_t used = std::min(count, std::uint64_t{1} << format_.bitCount);
    std::uint8_t bytes[256 * 4];
    source_.readAt(headersEnd_, std::span(bytes, used * entrySize));
    for (std::uint64_t i = 0; i < used; ++i) {
      const std::uint8_t* entry = bytes + i * entrySize;
      // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored.
      format_.palette[i] =
          kOpaque | std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
    }
    // This may be less than the bit count allows; BmpDecoder::rowsCannotFail compares the two.
    format_.paletteCount = static_cast<int>(used);
  }

  void checkDataFits() {
    std::uint64_t declared = 0;
    const std::uint64_t sizeImage = header_.sizeImage;
    const std::uint64_t fileSize = header_.fileSize;
    if (format_.layout == Layout::Rle8 || format_.layout == Layout::Rle4) {
      // The length of run-length data does not follow from the picture's size, so the stated size
      // counts, or everything up to the end of the file when that is 0.
      declared = sizeImage != 0 ? sizeImage : fileSize - format_.dataOffset;
      format_.dataSize = declared;
    } else {
      // Rows are padded to whole 32-bit words: 10 pixels of 4 bits are 40 bits, which take 2 words
      // or 8 bytes.
      format_.rowBytes =
          (static_cast<std::uint64_t>(format_.width) * format_.bitCount + 31) / 32 * 4;
      format_.dataSize = format_.rowBytes * format_.height;
      // A stated size larger than the rows need must lie inside the file too, though dataSize
      // keeps the computed one; a smaller one is passed over.
      declared = std::max(format_.dataSize, sizeImage);
    }
    if (format_.dataOffset + declared > fileSize) {
      reject("the file ends at byte " + Num(fileSize) + " but its pixel data runs to byte " +
             Num(format_.dataOffset + declared));
    }
  }

  const ByteSource& source_;
  const std::string& name_;
  Header header_;
  std::uint64_t headersEnd_ = 0;  // the end of the headers and of any masks after them
  BmpFormat format_;
};

}  // namespace

// The reader keeps references to both arguments, which is sound because it lives only for this one
// expression.
BmpFormat ReadBmpFormat(const ByteSource& source, const std::string& name) {
  return FormatReader(source, name).read();
}

void RejectPicture(const std::string& name, const std::string& reason) {
  throw FatalError(ErrorKind::BadPicture, name + ": " + reason);
}

std::string Colours(std::uint64_t count) {
  return Num(count) + (count == 1 ? " colour" : " colours");
}

}  // namespace tolvarn::bmp
