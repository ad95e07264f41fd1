#pragma once

#include <cstdint>
#include <vector>

#include "tools/demo_maps/canvas.h"
#include "tools/demo_maps/demo_world.h"

namespace tolvarn::demo {

// Smoothed value noise of several octaves, ranked so that every height 0..65535 is about
// equally common: a ramp position then stands for a share of the map's area.
std::vector<std::uint16_t> HeightField(int size, const LevelStyle& style);

// Raise the land around every area so that each stands on dry ground with a shore.
void RaiseAreas(std::vector<std::uint16_t>& heights, int size, int level, int seaLevel);

// The heights in the level's colours, lit from the top left.
void PaintTerrain(Canvas& canvas, const std::vector<std::uint16_t>& heights,
                  const LevelStyle& style);

// The level's roads, as bridges where they cross water.
void PaintRoads(Canvas& canvas, const std::vector<std::uint16_t>& heights, int level,
                const LevelStyle& style);

}  // namespace tolvarn::demo
