#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/location_table.h"

namespace tolvarn {

inline constexpr std::string_view kUnnamedLocation = "Unnamed location";
inline constexpr std::string_view kMessageTitle = "Teleport coordinates";

// The name of the first entry of the level, in file order, whose rectangle holds the map
// point (bounds inclusive, compared numerically with the unrounded point), else
// "Unnamed location". A level outside 0 to 5 is an index out of range.
std::string FindAreaName(const LocationTable& table, std::int16_t level, float mapX, float mapY);

// The index of that first entry, or -1 when none holds the point.
int FindAreaIndex(const LocationTable& table, std::int16_t level, float mapX, float mapY);

// The map coordinate divided by tileScale, truncated toward zero. A quotient that no
// 32-bit integer holds (or is not a number), or a tileScale of 0, is an overflow.
std::int32_t MapToTile(float mapCoordinate, std::int16_t tileScale);

// A tile coordinate in upper-case hexadecimal without prefix or leading zeros; a negative
// one as a minus sign and the hexadecimal of its magnitude (-26 gives "-1A").
std::string HexText(std::int32_t value);

// "[name] Teleport coordinates: X, Y, L " on one line.
std::string BuildStatusText(std::string_view areaName, std::int32_t tileX, std::int32_t tileY,
                            std::int16_t level);
// "[name]", an empty line, then "Alt+214 Teleport coordinates: X, Y, L ", joined by CR LF.
std::string BuildMessageText(std::string_view areaName, std::int32_t tileX, std::int32_t tileY,
                             std::int16_t level);

}  // namespace tolvarn
