/*
 * Draws a picture by working back from the canvas: each device pixel looks up the picture pixel it
 * shows. The visible span on each axis is found first, then the source of each device column is
 * worked out once and reused for every row. Source rows are looked up as the drawing goes down.
 */
#include "platform/internal/picture_drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolvarn::platform {

namespace {

// Half-open: `end` is one past the last device pixel, so first >= end means nothing to draw.
struct Run {
  int first;
  int end;
};

// The canvas device pixels along one axis, below `limit`, that show pixels of a picture
// `length` pixels long drawn at `offset`.
Run DevicesShowing(const DeviceAxis& axis, int length, float offset, int limit) {
  const auto clamp = [limit](std::int64_t device) {
    return static_cast<int>(std::clamp<std::int64_t>(device, 0, limit));
  };
  return {clamp(FirstDeviceShowing(axis, 0, offset)),
          clamp(FirstDeviceShowing(axis, length, offset))};
}

// `length` must be at least 1, or the clamp's bounds would cross; DrawPicture returns early for an
// empty picture.
int Shown(const DeviceAxis& axis, int device, float offset, int length) {
  return static_cast<int>(
      std::clamp<std::int64_t>(PicturePixelShown(axis, device, offset), 0, length - 1));
}

}  // namespace

void DrawPicture(ConstPixelRows picture, PixelRows canvas, int drawWidth, int drawHeight, float x,
                 float y, const DeviceAxis& columns, const DeviceAxis& rows) {
  if (picture.width <= 0 || picture.height <= 0) {
    return;
  }
  const Run across = DevicesShowing(columns, picture.width, x, std::min(drawWidth, canvas.width));
  const Run down = DevicesShowing(rows, picture.height, y, std::min(drawHeight, canvas.height));
  if (across.first >= across.end || down.first >= down.end) {
    return;
  }
  const auto count = static_cast<std::size_t>(across.end - across.first);
  // At scale 1.5 with offset and origin 0, a picture 3 pixels wide covers device columns 0 to 4,
  // with sources 0, 0, 1, 2, 2.
  std::vector<int> sources(count);
  for (std::size_t i = 0; i < count; ++i) {
    sources[i] = Shown(columns, across.first + static_cast<int>(i), x, picture.width);
  }
  // One device pixel to the map pixel: each row is one copy.
  bool oneToOne = true;
  for (std::size_t i = 1; i < count && oneToOne; ++i) {
    oneToOne = sources[i] == sources[i - 1] + 1;
  }
  for (int device = down.first; device < down.end; ++device) {
    const std::uint32_t* from =
        picture.first + picture.stride * Shown(rows, device, y, picture.height);
    std::uint32_t* to = canvas.first + canvas.stride * device + across.first;
    if (oneToOne) {
      std::memcpy(to, from + sources.front(), sizeof(std::uint32_t) * count);
      continue;
    }
    for (std::size_t i = 0; i < count; ++i) {
      to[i] = from[sources[i]];
    }
  }
}

}  // namespace tolvarn::platform
