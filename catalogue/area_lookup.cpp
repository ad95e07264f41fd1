#include "catalogue/area_lookup.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "catalogue/fatal_error.h"

namespace tolvarn {

namespace {

// Entries tested together before the scan looks for the first hit among them; a whole
// block compiles to a few vector compares.
constexpr int kBlock = 32;

// A test's result as a 16-bit mask: all ones when it holds, as a vector compare gives it.
inline std::int16_t Mask(bool holds) { return static_cast<std::int16_t>(-holds); }

// The first entry below n for which contains(i) is not 0, or -1, in index order.
template <typename Contains>
int FirstContaining(int n, Contains contains) {
  int i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    // A 16-bit accumulator of all-ones masks keeps the compares in 16-bit vector lanes,
    // with no narrowing of each result to 0 or 1.
    std::int16_t any = 0;
    for (int k = 0; k < kBlock; ++k) {
      any |= contains(i + k);
    }
    if (any != 0) {
      break;
    }
  }
  for (; i < n; ++i) {
    if (contains(i)) {
      return i;
    }
  }
  return -1;
}

}  // namespace

int FindAreaIndex(const LocationTable& table, std::int16_t level, float mapX, float mapY) {
  const LevelBounds b = table.bounds(level);
  // Every bound lies in -32768 to 32767, so a point outside that span (or not a number)
  // is in no rectangle. Inside it, for a whole bound a: a <= m exactly when a <= floor(m),
  // and m <= a exactly when ceil(m) <= a; so the float-against-integer tests become exact
  // 16-bit integer tests, with nothing rounded.
  constexpr float kLow = std::numeric_limits<std::int16_t>::min();
  constexpr float kHigh = std::numeric_limits<std::int16_t>::max();
  if (!(mapX >= kLow && mapX <= kHigh && mapY >= kLow && mapY <= kHigh)) {
    return -1;
  }
  const int floorX = static_cast<int>(std::floor(mapX));
  const int ceilX = static_cast<int>(std::ceil(mapX));
  const int floorY = static_cast<int>(std::floor(mapY));
  const int ceilY = static_cast<int>(std::ceil(mapY));
  if (floorX < kHigh && ceilX > kLow && floorY < kHigh && ceilY > kLow) {
    // Strict tests against bounds moved by one are single vector compares.
    const auto leftLimit = static_cast<std::int16_t>(floorX + 1);
    const auto rightLimit = static_cast<std::int16_t>(ceilX - 1);
    const auto topLimit = static_cast<std::int16_t>(floorY + 1);
    const auto bottomLimit = static_cast<std::int16_t>(ceilY - 1);
    return FirstContaining(b.count, [&](int i) {
      return static_cast<std::int16_t>(Mask(b.x1[i] < leftLimit) & Mask(b.x2[i] > rightLimit) &
                                       Mask(b.y1[i] < topLimit) & Mask(b.y2[i] > bottomLimit));
    });
  }
  // A point on the outermost line of the coordinate range.
  return FirstContaining(b.count, [&](int i) {
    return static_cast<std::int16_t>(Mask(b.x1[i] <= floorX) & Mask(ceilX <= b.x2[i]) &
                                     Mask(b.y1[i] <= floorY) & Mask(ceilY <= b.y2[i]));
  });
}

std::string_view FindAreaName(const LocationTable& table, std::int16_t level, float mapX,
                              float mapY) {
  const int entry = FindAreaIndex(table, level, mapX, mapY);
  if (entry < 0) {
    return kUnnamedLocation;
  }
  return table.locName(level, entry);
}

std::int32_t MapToTile(float mapCoordinate, std::int16_t tileScale) {
  if (tileScale == 0) {
    throw FatalError(ErrorKind::Overflow, "tile coordinate: the tile scale is 0");
  }
  // A float and a 16-bit divisor are exact in double, so the quotient is rounded once,
  // and for a power-of-two scale not at all.
  const double quotient = std::trunc(static_cast<double>(mapCoordinate) / tileScale);
  // Converting a value outside the target's range is undefined, so test first; NaN fails
  // both comparisons.
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (!(quotient >= kMin && quotient <= kMax)) {
    char coordinate[32];
    std::snprintf(coordinate, sizeof coordinate, "%.9g", static_cast<double>(mapCoordinate));
    throw FatalError(ErrorKind::Overflow,
                     std::string("tile coordinate: map coordinate ") + coordinate + " divided by " +
                         std::to_string(tileScale) + " is outside the 32-bit integers");
  }
  return static_cast<std::int32_t>(quotient);
}

}  // namespace tolvarn
