#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bmp/byte_source.h"

namespace tolvarn::bmp {

// The largest width and height: scroll positions over a map are 16-bit.
inline constexpr int kMaxPictureSide = 32767;
// The most memory a decoded picture may take.
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{256} << 20;
inline constexpr std::uint32_t kOpaque = 0xFF000000u;

// How the pixel data is stored.
enum class Layout { Indexed, Rle8, Rle4, Masked16, Bgr24, Bgrx32, Masked32 };

// One colour channel of a masked pixel: the mask, where it starts and how many bits it has.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// Everything the headers of a BMP file say about its pixels, checked.
struct BmpFormat {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitCount = 0;
  Layout layout = Layout::Indexed;
  std::uint64_t dataOffset = 0;
  std::uint64_t dataSize = 0;         // bytes of pixel data: all rows, or the run-length data
  std::uint64_t rowBytes = 0;         // 0 for run-length data
  std::array<Channel, 3> channels{};  // red, green, blue
  // Colours of the palette by index as 0xFFRRGGBB; entries past the palette are 0, which
  // no opaque colour is, so a lookup of one shows up in the alpha byte.
  std::array<std::uint32_t, 256> palette{};
  int paletteCount = 0;  // colours usable: the palette's length, at most 2^bitCount
};

// Reads and checks the headers, colour masks and palette of a BMP file and that its pixel
// data fits in the file. Throws BadPicture "<name>: <reason>" for a file that cannot be
// decoded whole, and passes on the source's read failures.
BmpFormat ReadBmpFormat(const ByteSource& source, const std::string& name);

// Throws BadPicture "<name>: <reason>".
[[noreturn]] void RejectPicture(const std::string& name, const std::string& reason);

std::string Colours(std::uint64_t count);

// The exact expansion of an n-bit channel value to 8 bits: value * 255 / (2^n - 1), rounded
// to nearest, so that 0 stays 0 and the largest value becomes 255.
constexpr std::uint8_t ExpandChannel(std::uint32_t value, int bits) {
  const std::uint64_t max = (std::uint64_t{1} << bits) - 1;
  return static_cast<std::uint8_t>((value * std::uint64_t{255} + max / 2) / max);
}

}  // namespace tolvarn::bmp
