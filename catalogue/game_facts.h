#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace tolvarn {

// The game's maps: six levels, levels 0 to 5.
inline constexpr int kLevelCount = 6;

// The Level menu's caption of each level.
inline constexpr std::string_view kLevelCaptions[] = {
    "Level 0 (main world)", "Level 1", "Level 2", "Level 3", "Level 4", "Level 5 (Gargoyle world)"};
static_assert(std::size(kLevelCaptions) == kLevelCount, "one caption for each level");

// The files the viewer reads from its working folder: the location list, and one picture
// for each level, "lev0.bmp" to "lev5.bmp".
inline constexpr std::string_view kLocationFileName = "location.txt";
inline std::string LevelFileName(int level) { return "lev" + std::to_string(level) + ".bmp"; }

// Map-picture pixels per game tile, on every level.
inline constexpr std::int16_t kPixelsPerTile = 4;

// The side length in pixels of a level's square map picture: 4096 for level 0 (the main
// world), 1024 for the others.
constexpr std::int16_t MapExtent(int level) { return level == 0 ? 4096 : 1024; }

}  // namespace tolvarn
