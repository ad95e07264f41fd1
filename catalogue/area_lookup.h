#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/location_table.h"

namespace tolvarn {

inline constexpr std::string_view kUnnamedLocation = "Unnamed location";

// The name of the first entry of the level, in file order, whose rectangle holds the map
// point (bounds inclusive, compared numerically with the unrounded point), else
// "Unnamed location". A level outside 0 to 5 is an index out of range. The name is not
// copied: the view is valid while the table lives.
std::string_view FindAreaName(const LocationTable& table, std::int16_t level, float mapX,
                              float mapY);

// The index of that first entry, or -1 when none holds the point.
int FindAreaIndex(const LocationTable& table, std::int16_t level, float mapX, float mapY);

// The map coordinate divided by tileScale, truncated toward zero. A quotient that no
// 32-bit integer holds (or is not a number), or a tileScale of 0, is an overflow.
std::int32_t MapToTile(float mapCoordinate, std::int16_t tileScale);

}  // namespace tolvarn
