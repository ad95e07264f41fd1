#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/demo_maps/colour.h"

namespace tolvarn::demo {

// A square picture being painted, with the few drawing operations the maps need; every
// one of them clips to the picture.
class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size) {}

  int size() const { return size_; }
  std::vector<Colour>& pixels() { return pixels_; }

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < size_ && y < size_; }
  Colour get(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, Colour c) {
    if (contains(x, y)) pixels_[index(x, y)] = c;
  }
  void blend(int x, int y, Colour c, int alpha256) {
    if (contains(x, y)) pixels_[index(x, y)] = Mix(pixels_[index(x, y)], c, alpha256);
  }

  // Inclusive corners, clipped to the picture.
  void fillRect(int x1, int y1, int x2, int y2, Colour c) {
    for (int y = std::max(y1, 0); y <= std::min(y2, size_ - 1); ++y) {
      for (int x = std::max(x1, 0); x <= std::min(x2, size_ - 1); ++x) {
        pixels_[index(x, y)] = c;
      }
    }
  }

  void fillDisc(int cx, int cy, int r, Colour c) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (dx * dx + dy * dy <= r * r) set(cx + dx, cy + dy, c);
      }
    }
  }

  // Text in the tiny font with its top-left corner at (x, y), with a dark shadow when
  // alpha256 is 256 and none when the text is to stay faint.
  void text(int x, int y, std::string_view text, Colour c, int alpha256);

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) +
           static_cast<std::size_t>(x);
  }

  int size_;
  std::vector<Colour> pixels_;
};

}  // namespace tolvarn::demo
