// Writes the start-up benchmark's folder: a 4096x4096 24-bit lev0.bmp and a short
// location.txt.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"

// Needs the folder to exist already, since the streams create files but not directories.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  constexpr int kSide = 4096;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSide) * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Red is the column's low byte, green the row's and blue their XOR, so the pattern repeats
      // after 256 pixels: x = 300, y = 5 gives 0x2C, 0x05 and 0x29.
      pixels[static_cast<std::size_t>(y) * kSide + x] =
          (static_cast<std::uint32_t>(x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((x ^ y) & 0xFF);
    }
  }
  // A row takes 4096 * 3 = 12288 bytes, already a multiple of 4, so it needs no padding.
  const std::string bmp = tolvarn::bmp::EncodeBmp24(kSide, kSide, pixels);
  std::ofstream(folder + "/lev0.bmp", std::ios::binary).write(bmp.data(), bmp.size());
  std::ofstream(folder + "/location.txt", std::ios::binary)
      << "0, 120, 340, 163, 391\r\nNorth gate\r\n0, 164, 340, 300, 420\r\nEast tower\r\n-1\r\n";
  return 0;
}
