/*
 * Checks the generated location list and the rendered pictures of the demo maps against one
 * source, DemoAreas(). The list's text goes through the real loader into a LocationTable, whose
 * entries and point lookups must agree with the areas; the pixels of each level must show the
 * areas' outlines. The tests rely on order: the area at index i of a level must be entry i of that
 * level in the table. They share no state, as each builds its own table or pixels.
 */
#include "tools/demo_maps/demo_maps.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue/area_lookup.h"
#include "catalogue/location_loader.h"
#include "catalogue/location_table.h"

namespace tolvarn::demo {
namespace {

// Keeps the order of DemoAreas(), which the comparison by index and the first-match rule both
// need.
std::vector<DemoArea> AreasOf(int level) {
  std::vector<DemoArea> out;
  for (const DemoArea& a : DemoAreas()) {
    if (a.level == level) out.push_back(a);
  }
  return out;
}

TEST(DemoMaps, LocationListIsCrLfTextEndedByTheMarker) {
  const std::string text = LocationText();
  // With fewer than four bytes, size() - 4 would wrap round and substr would throw, so the test
  // stops here instead.
  ASSERT_GE(text.size(), 4u);
  EXPECT_EQ(text.substr(text.size() - 4), "-1\r\n");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
    }
  }
}

TEST(DemoMaps, LocationListLoadsIntoTheTableInFileOrder) {
  LocationTable table;
  LoadLocationsFromBytes(table, LocationText(), "location.txt");
  // One set serves all levels, so a name used on two different levels fails as well.
  std::set<std::string_view> names;
  for (int level = 0; level < demo::kLevelCount; ++level) {
    const auto areas = AreasOf(level);
    EXPECT_FALSE(areas.empty()) << "level " << level << " has nothing to show";
    // Stops the test on a wrong count, since the loop below reads the table at each index of
    // areas.
    ASSERT_EQ(table.locCount(level), static_cast<int>(areas.size())) << "level " << level;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      const int entry = static_cast<int>(i);
      const LocationRect r = table.locRect(level, entry);
      EXPECT_EQ(table.locName(level, entry), areas[i].name);
      EXPECT_EQ(r.x1, areas[i].x1);
      EXPECT_EQ(r.y1, areas[i].y1);
      EXPECT_EQ(r.x2, areas[i].x2);
      EXPECT_EQ(r.y2, areas[i].y2);
      EXPECT_TRUE(names.insert(areas[i].name).second) << "two areas named " << areas[i].name;
    }
  }
}

// An area listed first wins the points it shares with a later one, so it must lie wholly
// inside the later one; and a point just inside every area's outline reads back as its name.
TEST(DemoMaps, EveryAreaNamesThePointsInsideItsOutline) {
  LocationTable table;
  LoadLocationsFromBytes(table, LocationText(), "location.txt");
  for (int level = 0; level < demo::kLevelCount; ++level) {
    const auto areas = AreasOf(level);
    for (std::size_t i = 0; i < areas.size(); ++i) {
      const DemoArea& a = areas[i];
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        const DemoArea& b = areas[j];
        // Edges belong to the area, so two areas that only touch count as overlapping: with a.x2 =
        // 10 and b.x1 = 10 the test 10 <= 10 holds, and a would have to lie inside b.
        const bool overlap = a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
        const bool inside = a.x1 >= b.x1 && a.x2 <= b.x2 && a.y1 >= b.y1 && a.y2 <= b.y2;
        EXPECT_TRUE(!overlap || inside) << a.name << " overlaps " << b.name;
      }
      // Both points lie two units in from opposite corners. An inner area must stay clear of them,
      // or the lookup would give its name instead of the outer one's.
      for (auto [x, y] : {std::pair{a.x1 + 2, a.y1 + 2}, {a.x2 - 2, a.y2 - 2}}) {
        EXPECT_EQ(FindAreaName(table, static_cast<std::int16_t>(level), static_cast<float>(x),
                               static_cast<float>(y)),
                  a.name);
      }
    }
  }
}

// Each area lies on its level's picture, its edge drawn in the level's outline colour
// on every side, on top of whatever else the picture shows there.
TEST(DemoMaps, EveryAreaIsOutlinedOnItsPicture) {
  for (int level = 0; level < demo::kLevelCount; ++level) {
    const int size = MapExtent(level);
    const std::vector<std::uint32_t> pixels = RenderLevel(level);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size) * size);
    const std::uint32_t outline = OutlineColour(level);
    // Pixels are stored row by row, size to a row. Nothing checks the index here, hence the
    // assertions on the pixel count and on each area's bounds.
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * size + x]; };
    for (const DemoArea& a : AreasOf(level)) {
      ASSERT_TRUE(a.x1 >= 0 && a.y1 >= 0 && a.x2 < size && a.y2 < size) << a.name;
      ASSERT_TRUE(a.x1 < a.x2 && a.y1 < a.y2) << a.name;
      const int midX = (a.x1 + a.x2) / 2;
      const int midY = (a.y1 + a.y2) / 2;
      // The four corners and the middle of each side stand for the whole edge.
      for (auto [x, y] : {std::pair{a.x1, a.y1},
                          {a.x2, a.y1},
                          {a.x1, a.y2},
                          {a.x2, a.y2},
                          {midX, a.y1},
                          {midX, a.y2},
                          {a.x1, midY},
                          {a.x2, midY}}) {
        EXPECT_EQ(at(x, y), outline) << a.name << " at " << x << "," << y;
      }
      // The centre must have another colour, so the edge of a nested area may not run through the
      // centre of the area around it.
      EXPECT_NE(at(midX, midY), outline) << a.name << " is filled, not outlined";
    }
  }
}

}  // namespace
}  // namespace tolvarn::demo
