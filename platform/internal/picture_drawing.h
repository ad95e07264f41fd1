#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/internal/device_pixels.h"

namespace tolvarn::platform {

// Rows of 32-bit pixels; `stride` is the distance between rows, in pixels.
struct PixelRows {
  std::uint32_t* first = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

struct ConstPixelRows {
  const std::uint32_t* first = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

// Draws a picture with its top-left corner at logical (x, y) over a canvas of device pixels:
// every canvas pixel left of `drawWidth` and above `drawHeight` that shows a pixel of the
// picture by the rule of device_pixels.h takes that pixel's colour, as a whole block of
// device pixels with no blur; the others keep what they showed. `columns` and `rows` place
// the canvas's device pixels. x and y lie within a few billion pixels of the canvas.
void DrawPicture(ConstPixelRows picture, PixelRows canvas, int drawWidth, int drawHeight, float x,
                 float y, const DeviceAxis& columns, const DeviceAxis& rows);

}  // namespace tolvarn::platform
