/*
 * Holds the demo world as three constant tables and hands out references into them. Each table is
 * built on its function's first call and then stays unchanged until the program ends, so a caller
 * may keep the reference. The tables depend on one another: roads run between the centres of
 * areas, the islet of level 0 carries two of its areas, and a style's sea level must agree with
 * its colour ramp. Terrain painting reads all three by level number.
 */
#include "tools/demo_maps/demo_world.h"

#include <array>

namespace tolvarn::demo {

// The list is not grouped by level: Upper Halls of level 1 stands between areas of level 0, so
// code that wants one level has to test each entry, as RaiseAreas does. Two pairs overlap: Throne
// Hall (1990..2060 by 1920..1990) lies inside Castle Tolvarn, and Wolfden Cave inside Ironspine
// Mountains. A new area within another must go before it as these do.
const std::vector<DemoArea>& DemoAreas() {
  using K = AreaKind;
  static const std::vector<DemoArea> areas = {
      {0, 250, 170, 420, 300, "Gullrock", K::Town},
      {0, 520, 330, 590, 400, "Tidewater Shrine", K::Shrine},
      {0, 1990, 1920, 2060, 1990, "Throne Hall", K::Hall},
      {0, 1900, 1850, 2150, 2060, "Castle Tolvarn", K::Castle},
      {0, 1500, 1900, 1760, 2100, "Brindlewick", K::Town},
      {0, 800, 2500, 1020, 2680, "Saltmarsh Harbour", K::Town},
      {0, 2900, 1200, 3080, 1360, "Emberfall Village", K::Town},
      {1, 100, 100, 400, 300, "Upper Halls", K::Hall},
      {0, 2300, 2400, 2700, 2700, "Mirror Lake", K::Lake},
      {0, 1000, 900, 1500, 1300, "Greywood Forest", K::Forest},
      {0, 3000, 2800, 3400, 3200, "Thornwood", K::Forest},
      {0, 2750, 880, 2830, 940, "Wolfden Cave", K::Cave},
      {0, 2400, 600, 3000, 950, "Ironspine Mountains", K::Mountains},
      {0, 3500, 1800, 3580, 1880, "Shrine of Dawn", K::Shrine},
      {0, 600, 1400, 680, 1480, "Shrine of Dusk", K::Shrine},
      {0, 1300, 3200, 1500, 3380, "Ruins of Old Kell", K::Ruins},
      {0, 3700, 3500, 3760, 3560, "Lighthouse Point", K::Tower},
      {0, 2000, 3300, 2120, 3400, "Fisher's Camp", K::Camp},
      {1, 600, 150, 850, 400, "Crypt of Ash", K::Ruins},
      {1, 200, 600, 500, 900, "Spider Caverns", K::Cave},
      {1, 650, 600, 950, 800, "Underground River", K::Lake},
      {2, 80, 80, 300, 250, "Ice Gate", K::Castle},
      {2, 450, 300, 800, 600, "Frozen Lake", K::Lake},
      {2, 150, 650, 450, 900, "Hall of Echoes", K::Hall},
      {3, 100, 100, 350, 350, "Bog of Sighs", K::Lake},
      {3, 400, 400, 650, 600, "Sunken Temple", K::Ruins},
      {3, 650, 700, 950, 950, "Rotwood", K::Forest},
      {4, 800, 100, 950, 250, "Obsidian Stair", K::Tower},
      {4, 300, 300, 700, 600, "Lava Lake", K::Lake},
      {4, 100, 700, 300, 900, "Forge of Cinders", K::Hall},
      {5, 100, 100, 200, 200, "Winged Shrine", K::Shrine},
      {5, 400, 350, 650, 600, "Spire City", K::Town},
      {5, 50, 600, 350, 950, "Crimson Sea", K::Lake},
      {5, 600, 700, 950, 950, "Red Wastes", K::Mountains},
  };
  return areas;
}

// Each ramp runs in ascending positions from 0 to 255 and has one stop at seaLevel and another one
// step above it. Level 0 has 110 in blue and 111 in pale sand, so the colour changes at once at
// the shore instead of blending over a range of heights. Moving seaLevel therefore means moving
// both stops. An isletRadius of 0 makes HeightField skip the islet, whatever its centre. The
// initialisers must keep the order in which LevelStyle declares its fields, or the table does not
// compile.
const LevelStyle& Style(int level) {
  // clang-format off
  static const auto styles = std::to_array<LevelStyle>({
      // Level 0: the main world, an island in a blue sea, and an islet at the top left.
      {.seed = 0x7A11u,
       .ramp = {{0, 0x173E6E}, {110, 0x3A78B8}, {111, 0xD9CC92}, {115, 0xCFC084},
                {116, 0x79AD52}, {190, 0x4F8A3B}, {215, 0x8A8450}, {232, 0x8B6D4A},
                {244, 0x8E8A86}, {251, 0xF4F4F4}, {255, 0xFFFFFF}},
       .seaLevel = 110, .edgeFalloff = 3, .isletX = 430, .isletY = 300, .isletRadius = 420,
       .road = 0xC2A678, .bridge = 0x6B4A2A, .roadRadius = 2,
       .outline = 0xE02020, .grid = 0xFFFFFF, .label = 0xFFFFFF, .name = 0xFFFFFF,
       .ground = 0x6FA44C, .paving = 0xB8AB90, .floorA = 0xA89C84, .floorB = 0x948870,
       .wall = 0x5E5E5E, .treeDark = 0x2F5E2A, .treeLight = 0x4A8238, .rock = 0x7A746C},
      // Level 1: brown caverns in black rock.
      {.seed = 0x1D1Du,
       .ramp = {{0, 0x0C0A08}, {120, 0x2A231D}, {121, 0x4A3E32}, {124, 0x6B5A48},
                {200, 0x8A7660}, {255, 0xA89478}},
       .seaLevel = 120, .edgeFalloff = 1, .isletX = 0, .isletY = 0, .isletRadius = 0,
       .road = 0x7A6A54, .bridge = 0x7A6A54, .roadRadius = 5,
       .outline = 0xFFD040, .grid = 0xFFE8B0, .label = 0xFFE8B0, .name = 0xFFF4D8,
       .ground = 0x6B5A48, .paving = 0x8A7A62, .floorA = 0x786850, .floorB = 0x5C4E3E,
       .wall = 0x2C241C, .treeDark = 0x3E4A2A, .treeLight = 0x56643A, .rock = 0x5A5048},
      // Level 2: ice caves.
      {.seed = 0x1CE2u,
       .ramp = {{0, 0x0E1A2B}, {115, 0x2C4562}, {116, 0x8FB3CC}, {120, 0xB8D4E8},
                {255, 0xF0F8FF}},
       .seaLevel = 115, .edgeFalloff = 1, .isletX = 0, .isletY = 0, .isletRadius = 0,
       .road = 0xD0E4F0, .bridge = 0x6A8AA6, .roadRadius = 5,
       .outline = 0xFF3060, .grid = 0x203048, .label = 0x203048, .name = 0x102040,
       .ground = 0xB8D4E8, .paving = 0xC8DCEC, .floorA = 0xA8C4DC, .floorB = 0x90ACC4,
       .wall = 0x4A6480, .treeDark = 0x4A7A8A, .treeLight = 0x70A0B0, .rock = 0x7C94AC},
      // Level 3: a mire of murky pools.
      {.seed = 0x3141u,
       .ramp = {{0, 0x1E2A1A}, {125, 0x3E5233}, {126, 0x5A5A30}, {180, 0x7A7444},
                {255, 0x9A9260}},
       .seaLevel = 125, .edgeFalloff = 1, .isletX = 0, .isletY = 0, .isletRadius = 0,
       .road = 0x8A7A50, .bridge = 0x5A4020, .roadRadius = 4,
       .outline = 0xFF9020, .grid = 0xFFFFD0, .label = 0xFFFFD0, .name = 0xFFFFE0,
       .ground = 0x6A6A3A, .paving = 0x8C8460, .floorA = 0x7A7450, .floorB = 0x66603E,
       .wall = 0x3C3A24, .treeDark = 0x2E3E1E, .treeLight = 0x4A5A2C, .rock = 0x5C5A44},
      // Level 4: basalt islands in a sea of lava.
      {.seed = 0x4A4Au,
       .ramp = {{0, 0xFFB02A}, {60, 0xFF7A12}, {118, 0xC8380A}, {119, 0x2A2020},
                {122, 0x3A3030}, {255, 0x6A5A52}},
       .seaLevel = 118, .edgeFalloff = 1, .isletX = 0, .isletY = 0, .isletRadius = 0,
       .road = 0x7A6A60, .bridge = 0x4A3A34, .roadRadius = 4,
       .outline = 0x40E0FF, .grid = 0xFFE0C0, .label = 0xFFE0C0, .name = 0xFFF0E0,
       .ground = 0x3E3434, .paving = 0x5A4C48, .floorA = 0x4A3E3A, .floorB = 0x3A302C,
       .wall = 0x1E1816, .treeDark = 0x3A2A22, .treeLight = 0x5A3A2A, .rock = 0x4A403C},
      // Level 5: the red land of the gargoyles on a violet sea.
      {.seed = 0x5A5Au,
       .ramp = {{0, 0x2A1438}, {112, 0x5A2D6E}, {113, 0xC89A70}, {117, 0xB0503C},
                {190, 0xD07A50}, {255, 0xE8C090}},
       .seaLevel = 112, .edgeFalloff = 2, .isletX = 0, .isletY = 0, .isletRadius = 0,
       .road = 0xE0C8A0, .bridge = 0x3A2A40, .roadRadius = 3,
       .outline = 0x40FF80, .grid = 0xFFFFFF, .label = 0xFFFFFF, .name = 0xFFFFFF,
       .ground = 0xB85A40, .paving = 0xC8A888, .floorA = 0xB89878, .floorB = 0xA08060,
       .wall = 0x5A3A30, .treeDark = 0x6A2A3A, .treeLight = 0x8A3A4A, .rock = 0x8A6A5A},
  });
  // clang-format on
  static_assert(std::tuple_size_v<decltype(styles)> == kLevelCount, "a style for each level");
  // A level outside the table, a negative one too since the cast turns it into a huge index, makes
  // at() throw std::out_of_range instead of reading past the end.
  return styles.at(static_cast<std::size_t>(level));
}

// Every polyline starts and ends at the centre of a named area: the first starts at 910, 2590, the
// middle of Saltmarsh Harbour (800..1020 by 2500..2680), and ends at 2990, 1280 in Emberfall
// Village. An area that moves needs its road ends moved with it. Roads that meet share a point,
// such as 2025, 1955 in the Throne Hall, so that no gap shows between them.
const std::vector<std::vector<std::pair<int, int>>>& Roads(int level) {
  static const auto roads = std::to_array<std::vector<std::vector<std::pair<int, int>>>>({
      {{{910, 2590}, {1200, 2350}, {1630, 2000}, {2025, 1955}, {2500, 1600}, {2990, 1280}},
       {{2025, 1955}, {2160, 2300}, {2140, 2900}, {2060, 3350}},
       {{1630, 2000}, {1520, 2620}, {1400, 3290}},
       {{2990, 1280}, {3300, 1600}, {3540, 1840}},
       {{335, 235}, {470, 300}, {555, 365}}},
      {{{250, 200}, {500, 260}, {725, 275}},
       {{250, 200}, {330, 500}, {350, 750}},
       {{350, 750}, {600, 720}, {800, 700}}},
      {{{190, 165}, {400, 300}, {625, 450}}, {{190, 165}, {240, 500}, {300, 775}}},
      {{{225, 225}, {420, 380}, {525, 500}}, {{525, 500}, {700, 650}, {800, 825}}},
      {{{875, 175}, {700, 250}, {500, 450}}, {{500, 450}, {300, 650}, {200, 800}}},
      {{{150, 150}, {380, 300}, {525, 475}}, {{525, 475}, {700, 700}, {775, 825}}},
  });
  // to_array takes its length from the initialiser, so a level added without roads stops the build
  // here; an array of fixed length would fill the missing entry with an empty list.
  static_assert(std::tuple_size_v<decltype(roads)> == kLevelCount, "roads for each level");
  return roads.at(static_cast<std::size_t>(level));
}

}  // namespace tolvarn::demo
