#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demo_maps/demo_world.h"

namespace tolvarn::demo {

// The colour every area's outline is drawn in on the level, as 0xRRGGBB.
std::uint32_t OutlineColour(int level);

// The level's picture, MapExtent(level) squared pixels 0xRRGGBB, row by row from the
// top. The same pixels on every run and every machine: integer arithmetic only.
std::vector<std::uint32_t> RenderLevel(int level);

// The contents of location.txt for DemoAreas(): CR LF line ends, ended by "-1".
std::string LocationText();

// The files of a set: location.txt, then lev0.bmp to lev5.bmp.
std::vector<std::string> DemoSetFileNames();

// Writes location.txt and lev0.bmp to lev5.bmp into dir, creating dir if needed, as one set:
// nothing of it reaches dir unless all of it was written. Refuses, before writing anything,
// a folder that holds any of them unless `replace`, and a symbolic link at any of the names
// always. Throws std::runtime_error saying what failed and why, running out of memory too.
void WriteDemoSet(const std::filesystem::path& dir, bool replace = false);

}  // namespace tolvarn::demo
