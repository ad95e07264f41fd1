#pragma once

#include <string>

#include "catalogue/fatal_error.h"

namespace tolvarn::platform {

// A canvas pixel is read only inside the inner area: FatalError (index out of range) for
// (x, y) outside an inner area of `innerWidth` by `innerHeight` pixels.
inline void CheckCanvasPixel(int x, int y, int innerWidth, int innerHeight) {
  if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) {
    throw FatalError(ErrorKind::IndexOutOfRange,
                     "canvas pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                         ") is outside the inner area of " + std::to_string(innerWidth) + " by " +
                         std::to_string(innerHeight) + " pixels");
  }
}

}  // namespace tolvarn::platform
