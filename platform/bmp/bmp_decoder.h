#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bmp/byte_source.h"

namespace tolvarn::bmp {

// The largest width and height: scroll positions over a map are 16-bit.
inline constexpr int kMaxPictureSide = 32767;
// The most memory a decoded picture may take.
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{256} << 20;

struct DecodeOptions {
  // Threads that convert rows; 0 lets the decoder choose from the cores and the size.
  unsigned threads = 0;
  // Bytes of file that one thread reads at a time; 0 lets the decoder choose.
  std::size_t bandBytes = 0;
};

// A strict decoder of BMP files. The constructor reads and checks every header field, the
// palette and the size of the pixel data, so that nothing is allocated or written for a file
// that cannot be decoded whole. Decoding writes every pixel of the picture, opaque, as
// 0xFFRRGGBB (Qt's RGB32). Every rejection is a FatalError of kind BadPicture whose detail
// is "<name>: <reason>".
class BmpDecoder {
 public:
  // Reads from `source`, which must outlive the decoder.
  BmpDecoder(const ByteSource& source, std::string name);

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }

  // Writes the picture into `pixels`, rows from the top, `stride` pixels apart (stride is at
  // least width()). Throws BadPicture for faults found only in the pixel data (a palette
  // index past the palette, bad run-length data), and passes on the source's read failures;
  // the buffer's contents are then undefined.
  void Decode(std::uint32_t* pixels, std::size_t stride, const DecodeOptions& options = {}) const;

 private:
  enum class Layout { Indexed, Rle8, Rle4, Masked16, Bgr24, Bgrx32, Masked32 };
  struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
  };

  [[noreturn]] void Reject(const std::string& reason) const;
  void ReadMasks(const std::uint8_t* masks);
  void PrepareMasks();
  void ReadPalette(std::uint64_t start, std::uint64_t count, int entrySize);
  void DecodeRows(std::uint32_t* pixels, std::size_t stride, const DecodeOptions& options) const;
  void DecodeBand(std::uint64_t firstRow, std::uint64_t endRow, std::uint64_t rowsPerRead,
                  std::uint32_t* pixels, std::size_t stride) const;
  void ConvertRow(const std::uint8_t* row, std::uint32_t* out, int y) const;
  void ConvertIndexedRow(const std::uint8_t* row, std::uint32_t* out, int y) const;
  std::uint32_t MaskedColour(std::uint32_t value) const;
  void DecodeRle(std::uint32_t* pixels, std::size_t stride) const;

  const ByteSource& source_;
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  bool topDown_ = false;
  int bitCount_ = 0;
  Layout layout_ = Layout::Indexed;
  std::uint64_t dataOffset_ = 0;
  std::uint64_t dataSize_ = 0;  // bytes of pixel data read: all rows, or the run-length data
  std::uint64_t rowBytes_ = 0;
  std::array<Channel, 3> channels_{};  // red, green, blue
  // Per channel of at most 16 bits, the 8-bit value of every channel value; for a large
  // 16-bit picture, the colour of every pixel value.
  std::array<std::vector<std::uint8_t>, 3> expand_;
  std::vector<std::uint32_t> lut16_;
  // Colours of the palette by index; entries past the palette are 0, which no opaque
  // colour is, so a lookup of one shows up in the alpha byte.
  std::array<std::uint32_t, 256> palette_{};
  int paletteCount_ = 0;  // colours usable: the palette's length, at most 2^bitCount
};

// Decodes BMP bytes into a new buffer of width * height pixels, rows from the top.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
DecodedPicture DecodeBmp(std::span<const std::uint8_t> bytes, const std::string& name,
                         const DecodeOptions& options = {});

// The exact expansion of an n-bit channel value to 8 bits: value * 255 / (2^n - 1), rounded
// to nearest, so that 0 stays 0 and the largest value becomes 255.
std::uint8_t ExpandChannel(std::uint32_t value, int bits);

}  // namespace tolvarn::bmp
