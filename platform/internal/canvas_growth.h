#pragma once

#include <algorithm>
#include <string>

#include "catalogue/fatal_error.h"

namespace tolvarn::platform {

// A viewport's canvas in pixels of the backend's own (device pixels where it counts in those).
struct CanvasSize {
  int width = 0;
  int height = 0;
};

// A canvas only grows: to cover `need` it takes the larger of what it had and what is
// needed in each direction, and at least one pixel, so that the drawing so far stays where
// it was and a canvas is never empty.
inline CanvasSize GrownCanvas(CanvasSize had, CanvasSize need) {
  return {std::max({had.width, need.width, 1}), std::max({had.height, need.height, 1})};
}

inline FatalError NoRoomForCanvas(CanvasSize size) {
  return FatalError(ErrorKind::OutOfMemory, "no room for a canvas of " +
                                                std::to_string(size.width) + " by " +
                                                std::to_string(size.height) + " pixels");
}

}  // namespace tolvarn::platform
