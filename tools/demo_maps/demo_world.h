#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/game_facts.h"
#include "tools/demo_maps/colour.h"

// The made-up world of the demo maps: its named areas, each level's look and its roads.
// Data only; the painting is in terrain, area_painting and demo_maps.
namespace tolvarn::demo {

// What a named area shows on its map, so that the name matches the picture.
enum class AreaKind {
  Town,
  Castle,
  Hall,
  Lake,
  Forest,
  Mountains,
  Shrine,
  Ruins,
  Cave,
  Camp,
  Tower
};

struct DemoArea {
  int level;
  int x1, y1, x2, y2;  // inclusive map-picture pixels, as in location.txt
  std::string_view name;
  AreaKind kind;
};

using tolvarn::kLevelCount;

// The named areas in the order location.txt lists them. Where two areas of a level
// overlap, the smaller one comes first, so that it names the points they share.
const std::vector<DemoArea>& DemoAreas();

// How a level looks: its terrain colours by height, where its sea ends, its roads and the
// colours of what is painted on it.
struct LevelStyle {
  std::uint32_t seed;
  std::vector<Stop> ramp;
  int seaLevel;                     // ramp position 0..255 where water (or void, or lava) ends
  int edgeFalloff;                  // how strongly the map sinks into water towards its edges
  int isletX, isletY, isletRadius;  // a second, smaller rise of land; radius 0 for none
  Colour road, bridge;
  int roadRadius;
  Colour outline, grid, label, name;
  Colour ground, paving, floorA, floorB, wall, treeDark, treeLight, rock;
};

const LevelStyle& Style(int level);

// Roads (or corridors) of each level as polylines through map pixels.
const std::vector<std::vector<std::pair<int, int>>>& Roads(int level);

}  // namespace tolvarn::demo
