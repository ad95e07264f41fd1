#pragma once

// What the viewport's canvas shows, against a coded map: standard library only, for the
// tests of every backend.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/picture_box.h"
#include "tests/viewer/map_pattern.h"

namespace tolvarn::testing {

// Every step-th value of [from, to), and its last one.
inline std::vector<int> SampleSteps(int from, int to, int step) {
  std::vector<int> values;
  for (int v = from; v < to; v += step) {
    values.push_back(v);
  }
  if (to > from && values.back() != to - 1) {
    values.push_back(to - 1);
  }
  return values;
}

// Describes the first canvas pixel in [x0, x1) x [y0, y1) (every step-th pixel, and the
// region's last row and column) that does not show map pixel (x + offsetX, y + offsetY);
// empty when all of them do. The region must lie where the map covers the viewport.
inline std::string FirstMapMismatch(const platform::PictureBox& viewport, const MapPattern& map,
                                    int offsetX, int offsetY, int x0, int y0, int x1, int y1,
                                    int step = 3) {
  char text[128];
  for (const int y : SampleSteps(y0, y1, step)) {
    for (const int x : SampleSteps(x0, x1, step)) {
      if (!map.covers(x + offsetX, y + offsetY)) {
        std::snprintf(text, sizeof(text), "viewport pixel (%d, %d) lies off the map", x, y);
        return text;
      }
      const std::uint32_t want = map.pixel(x + offsetX, y + offsetY);
      const std::uint32_t got = viewport.canvasPixel(x, y);
      if (got != want) {
        std::snprintf(
            text, sizeof(text), "viewport pixel (%d, %d) is %06X, map pixel (%d, %d) is %06X", x, y,
            static_cast<unsigned>(got), x + offsetX, y + offsetY, static_cast<unsigned>(want));
        return text;
      }
    }
  }
  return {};
}

// The same over the whole inner area of the viewport.
inline std::string FirstMapMismatch(const platform::PictureBox& viewport, const MapPattern& map,
                                    int offsetX, int offsetY) {
  return FirstMapMismatch(viewport, map, offsetX, offsetY, 0, 0, viewport.innerWidth(),
                          viewport.innerHeight());
}

}  // namespace tolvarn::testing
