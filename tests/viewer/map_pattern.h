#pragma once

// Coded map pictures for the window tests: every pixel tells where it lies. Standard
// library only, for the tests of every backend.

#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"

namespace tolvarn::testing {

// A width x height BMP picture whose pixel (x, y) is pixel(x, y), as 0xRRGGBB.
template <typename PixelAt>
std::string EncodeMap(int width, int height, PixelAt pixel) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
    }
  }
  return tolvarn::bmp::EncodeBmp24(width, height, pixels);
}

// A map picture whose every pixel tells where it lies: x in the upper 12 bits, y in the lower
// 12, mixed with a salt so that two maps (or two versions of one file) differ everywhere.
struct MapPattern {
  int width = 0;
  int height = 0;
  std::uint32_t salt = 0;

  bool covers(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint32_t pixel(int x, int y) const {
    return ((static_cast<std::uint32_t>(x & 0xFFF) << 12) | static_cast<std::uint32_t>(y & 0xFFF)) ^
           salt;
  }
};

// A square map of one level, salted with the level so that each level differs everywhere.
inline MapPattern LevelMap(int level, int side = 1024) {
  return {side, side, static_cast<std::uint32_t>(level) << 20};
}

// Levels 1 and 2 as full 1024-pixel maps, whose edges can be seen in the viewport; the
// others small, since the view never reads a map's real size.
inline std::vector<MapPattern> ReadoutLevels() {
  std::vector<MapPattern> levels;
  for (int level = 0; level < 6; ++level) {
    levels.push_back(LevelMap(level, level == 1 || level == 2 ? 1024 : 64));
  }
  return levels;
}

}  // namespace tolvarn::testing
