/*
 * Builds a complete 24-bit BMP file in one string that is allocated zero-filled at its final size
 * and then written in place by offset, so the fields not set here, such as the compression method,
 * and the padding after each row stay 0.
 */
#include "bmp/bmp_encoder.h"

#include <stdexcept>

namespace tolvarn::bmp {
namespace {

// Writes the lowest byte first on a machine of any byte order. The string must already reach to at
// + bytes, since nothing is appended.
void PutLittleEndian(std::string& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

std::string EncodeBmp24(int width, int height, std::span<const std::uint32_t> pixels) {
  // The signs are tested before the casts: -1 by -1 would otherwise wrap round to a product of 1
  // and match a single pixel.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("EncodeBmp24: the pixel count does not match the size");
  }
  constexpr std::size_t kHeaderSize = 14 + 40;
  // Rounds a row up to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16.
  const std::size_t rowSize = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  const std::size_t imageSize = rowSize * static_cast<std::size_t>(height);
  std::string out(kHeaderSize + imageSize, '\0');

  out[0] = 'B';
  out[1] = 'M';
  PutLittleEndian(out, 2, static_cast<std::uint32_t>(out.size()), 4);
  PutLittleEndian(out, 10, kHeaderSize, 4);
  PutLittleEndian(out, 14, 40, 4);
  PutLittleEndian(out, 18, static_cast<std::uint32_t>(width), 4);
  // A positive height marks the file as bottom-up, which the row order below has to match.
  PutLittleEndian(out, 22, static_cast<std::uint32_t>(height), 4);
  PutLittleEndian(out, 26, 1, 2);
  PutLittleEndian(out, 28, 24, 2);
  PutLittleEndian(out, 34, static_cast<std::uint32_t>(imageSize), 4);
  PutLittleEndian(out, 38, 2835, 4);  // 72 dpi
  PutLittleEndian(out, 42, 2835, 4);

  for (int y = 0; y < height; ++y) {
    // BMP rows run from the bottom up.
    std::size_t at = kHeaderSize + rowSize * static_cast<std::size_t>(height - 1 - y);
    const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      out[at++] = static_cast<char>(row[x] & 0xFF);
      out[at++] = static_cast<char>((row[x] >> 8) & 0xFF);
      out[at++] = static_cast<char>((row[x] >> 16) & 0xFF);
    }
  }
  return out;
}

}  // namespace tolvarn::bmp
