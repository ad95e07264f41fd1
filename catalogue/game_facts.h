#pragma once

#include <cstdint>

namespace tolvarn {

// The game's maps: six levels, levels 0 to 5.
inline constexpr int kLevelCount = 6;

// Map-picture pixels per game tile, on every level.
inline constexpr std::int16_t kPixelsPerTile = 4;

// The side length in pixels of a level's square map picture: 4096 for level 0 (the main
// world), 1024 for the others.
constexpr std::int16_t MapExtent(int level) { return level == 0 ? 4096 : 1024; }

}  // namespace tolvarn
