/*
 * Turns twips into whole pixels: 22 twips give 1 and 23 give 2, while a length of -30 gives 0
 * instead of -2.
 */
#include "platform/internal/geometry.h"

#include <algorithm>
#include <cmath>

namespace tolvarn::platform {

int TwipsToPixels(float twips) {
  // NaN would pass through std::clamp, and casting it to int is undefined.
  if (std::isnan(twips)) {
    return 0;
  }
  const double pixels = std::round(static_cast<double>(twips) / kTwipsPerPixel);
  return static_cast<int>(std::clamp(pixels, -static_cast<double>(kLargestPixels),
                                     static_cast<double>(kLargestPixels)));
}

int TwipsToLength(float twips) { return std::max(0, TwipsToPixels(twips)); }

}  // namespace tolvarn::platform
