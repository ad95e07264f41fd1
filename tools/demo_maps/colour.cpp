/*
 * Turns a height into a colour by mixing the two stops around it; heights above the last stop take
 * its colour.
 */
#include "tools/demo_maps/colour.h"

namespace tolvarn::demo {

Colour RampColour(const std::vector<Stop>& stops, int height) {
  // 255 * 257 is 65535, the top height.
  const int h8 = height / 257;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (h8 <= stops[i].at) {
      const int from = stops[i - 1].at * 257;
      const int to = stops[i].at * 257;
      const int t = to > from ? (height - from) * 256 / (to - from) : 256;
      return Mix(stops[i - 1].colour, stops[i].colour, std::clamp(t, 0, 256));
    }
  }
  return stops.back().colour;
}

}  // namespace tolvarn::demo
