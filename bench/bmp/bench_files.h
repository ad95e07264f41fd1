#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/bmp/bmp_builder.h"

namespace tolvarn::bmp::bench {

struct BenchFile {
  std::string label;  // e.g. "4096x4096x24"
  std::filesystem::path path;
  int width;
  int height;
  int bits;
};

// Writes the benchmark's pictures into `folder`: 4096 x 4096 at 24, 32 and 8 bits and
// 1024 x 1024 at 24 bits, uncompressed and bottom-up as a map is, with pixels that vary
// like a map's.
inline std::vector<BenchFile> MakeBenchFiles(const std::filesystem::path& folder) {
  std::vector<BenchFile> files = {{"4096x4096x24", folder / "map24.bmp", 4096, 4096, 24},
                                  {"4096x4096x32", folder / "map32.bmp", 4096, 4096, 32},
                                  {"4096x4096x8", folder / "map8.bmp", 4096, 4096, 8},
                                  {"1024x1024x24", folder / "lev24.bmp", 1024, 1024, 24}};
  for (const BenchFile& file : files) {
    fixtures::BmpFields fields{.width = file.width,
                               .height = file.height,
                               .bitCount = static_cast<std::uint16_t>(file.bits)};
    if (file.bits == 8) {
      for (std::uint32_t i = 0; i < 256; ++i) {
        fields.palette.push_back((i * 97 & 0xFF) << 16 | (i * 57 & 0xFF) << 8 | (i * 31 & 0xFF));
      }
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(file.width) * file.bits / 8 + 3) / 4 * 4;
    fields.pixels.resize(rowBytes * file.height);
    std::uint32_t seed = 12345;
    for (std::size_t y = 0; y < static_cast<std::size_t>(file.height); ++y) {
      for (std::size_t i = 0; i < rowBytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly smooth, with some noise, as a map's pixels are.
        fields.pixels[y * rowBytes + i] =
            static_cast<char>(((i / 7 + y / 5) & 0xFF) ^ ((seed >> 24) & 0x0F));
      }
    }
    const std::string bytes = fixtures::BuildBmp(fields);
    std::ofstream(file.path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return files;
}

}  // namespace tolvarn::bmp::bench
