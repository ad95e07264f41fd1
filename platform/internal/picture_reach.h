#pragma once

#include <cmath>

namespace tolvarn::platform {

// Whether a picture drawn with its top-left corner at (x, y) can show any pixel in an inner
// area of `innerWidth` by `innerHeight`: not in an empty area, nor from far beyond it (a
// billion pixels, beyond any picture's size), nor from a NaN position anywhere. Drawing
// code may then take x and y to lie within a few billion pixels.
inline bool PictureCanShow(int innerWidth, int innerHeight, float x, float y) {
  constexpr float kFar = 1e9f;
  return innerWidth > 0 && innerHeight > 0 && std::abs(x) < kFar && std::abs(y) < kFar;
}

}  // namespace tolvarn::platform
