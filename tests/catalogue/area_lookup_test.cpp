/*
 * Checks the way from a map point to the text shown for it: the point is looked up among a level's
 * rectangles to get an area name, its coordinates are divided into tile numbers, and both go into
 * the status and message texts. Tables are parsed from text in memory, so each test carries its
 * own data. The lookup is tested on hand-picked edges and against a plain scan over random
 * rectangles, and errors are compared by kind.
 */
#include "catalogue/area_lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "catalogue/fatal_error.h"
#include "catalogue/location_loader.h"
#include "catalogue/readout_text.h"

namespace tolvarn {
namespace {

// Each entry is a line of level, x1, y1, x2, y2 followed by a line with the name, both ended by CR
// LF. Names found later are views into the table, so callers keep the returned table in a variable
// for as long as they use them.
LocationTable Load(const std::string& bytes) {
  LocationTable table;
  LoadLocationsFromBytes(table, bytes, "location.txt");
  return table;
}

TEST(ReadoutTexts, WorkedExampleByteForByte) {
  const LocationTable table = Load("0,1700,950,1800,1000\r\nCastle\r\n");
  const std::string_view name = FindAreaName(table, 0, 1723.0f, 980.0f);
  ASSERT_EQ(name, "Castle");
  // 1723 / 4 = 430.75 becomes 430, which is 1AE in hexadecimal; 980 / 4 = 245 is F5.
  const std::int32_t tileX = MapToTile(1723.0f, 4);
  const std::int32_t tileY = MapToTile(980.0f, 4);
  EXPECT_EQ(tileX, 430);
  EXPECT_EQ(tileY, 245);
  EXPECT_EQ(BuildStatusText(name, tileX, tileY, 0), "[Castle] Teleport coordinates: 1AE, F5, 0 ");
  EXPECT_EQ(BuildMessageText(name, tileX, tileY, 0),
            "[Castle]\r\n\r\nAlt+214 Teleport coordinates: 1AE, F5, 0 ");
  // Half a unit left of the rectangle's edge at 1700. The tile numbers are reused, so only the
  // name changes.
  EXPECT_EQ(BuildStatusText(FindAreaName(table, 0, 1699.5f, 980.0f), tileX, tileY, 0),
            "[Unnamed location] Teleport coordinates: 1AE, F5, 0 ");
  EXPECT_EQ(kMessageTitle, "Teleport coordinates");
}

TEST(ReadoutTexts, NumberForms) {
  // Tile numbers are upper-case hexadecimal with a sign before the magnitude, not two's
  // complement: -26 gives -1A. The smallest 32-bit integer is the edge case, as its magnitude
  // 80000000 does not fit the signed type. The level has one place for its sign, a space or a
  // minus, so level -1 follows the comma directly.
  const struct {
    std::int32_t x, y;
    std::int16_t level;
    std::string tail;
  } cases[] = {
      {0, 0, 3, "0, 0, 3 "},
      {10, 431, 5, "A, 1AF, 5 "},
      {1023, 1024, 1, "3FF, 400, 1 "},
      {-1, -26, 2, "-1, -1A, 2 "},
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 4,
       "7FFFFFFF, -80000000, 4 "},
      {256, 0, -1, "100, 0,-1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(BuildStatusText("", c.x, c.y, c.level), "[] Teleport coordinates: " + c.tail);
    EXPECT_EQ(BuildMessageText("N", c.x, c.y, c.level),
              "[N]\r\n\r\nAlt+214 Teleport coordinates: " + c.tail);
  }
  EXPECT_EQ(HexText(245), "F5");
  EXPECT_EQ(HexText(-4096), "-1000");
}

TEST(ReadoutTexts, NamesPassUnchanged) {
  // Spaces at both ends, a comma, quotes, brackets and a two-byte UTF-8 letter: none may be
  // trimmed, escaped or altered.
  const std::string name = "  Inn, \"The Boar\" [east] \xC3\xA9 ";
  EXPECT_EQ(BuildStatusText(name, 1, 2, 0), "[" + name + "] Teleport coordinates: 1, 2, 0 ");
  // The 6 covers the two brackets and the four bytes of the two line ends.
  EXPECT_EQ(BuildMessageText(name, 1, 2, 0).substr(0, name.size() + 6), "[" + name + "]\r\n\r\n");
}

// Counts letters, not bytes: a two-byte letter repeated 1000 times gives 2000 bytes.
std::string Repeat(std::string_view letter, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += letter;
  }
  return out;
}

TEST(ReadoutTexts, LongNamesShowTheirFirstThousandCharactersThenAnEllipsis) {
  // The limit counts characters, so 1000 three-byte letters show all their 3000 bytes. In the
  // four-byte case the letter is the 1000th character and is kept whole: 999 + 4 = 1003 bytes come
  // before the ellipsis.
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"1000 characters: whole", Repeat("a", 1000), Repeat("a", 1000)},
      {"1001 characters: cut", Repeat("a", 1001), Repeat("a", 1000) + "\u2026"},
      {"1000 two-byte letters: whole", Repeat("\xC3\xA9", 1000), Repeat("\xC3\xA9", 1000)},
      {"1001 three-byte letters: cut between letters", Repeat("\xE2\x82\xAC", 1001),
       Repeat("\xE2\x82\xAC", 1000) + "\u2026"},
      {"a four-byte letter straddles the cut", Repeat("b", 999) + "\xF0\x9F\x97\xBA" + "\xC3\xA9",
       Repeat("b", 999) + "\xF0\x9F\x97\xBA" + "\u2026"},
      {"a 10 MB name", Repeat("z", 10'000'000), Repeat("z", 1000) + "\u2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BuildStatusText(c.name, 1, 2, 3), "[" + c.shown + "] Teleport coordinates: 1, 2, 3 ");
    EXPECT_EQ(BuildMessageText(c.name, 1, 2, 3),
              "[" + c.shown + "]\r\n\r\nAlt+214 Teleport coordinates: 1, 2, 3 ");
  }
}

TEST(FindAreaName, GivesTheTablesOwnNameWithoutACopy) {
  const LocationTable table = Load("1,0,0,9,9\r\n" + Repeat("long ", 200'000) + "\r\n");
  const std::string_view name = FindAreaName(table, 1, 5.0f, 5.0f);
  // Comparing addresses rather than text catches a copy with the same letters. The view is good
  // only while the table lives.
  EXPECT_EQ(name.data(), table.locName(1, 0).data());
  // The table keeps a long name's first characters only.
  EXPECT_EQ(name.size(), static_cast<std::size_t>(kKeptNameLength));
}

TEST(MapToTile, TruncatesTowardZero) {
  // Negative quotients show the difference from rounding down: -3.99 / 4 is just above -1 and
  // gives 0, and -7 / 4 = -1.75 gives -1. Tile 0 therefore takes in everything between -4 and 4,
  // both ends excluded.
  const struct {
    float map;
    std::int16_t scale;
    std::int32_t tile;
  } cases[] = {
      {1723.0f, 4, 430},
      {980.0f, 4, 245},
      {0.0f, 4, 0},
      {3.5f, 4, 0},
      {3.99f, 4, 0},
      {4.0f, 4, 1},
      {4095.0f, 4, 1023},
      {4096.0f, 4, 1024},
      {-0.0f, 4, 0},
      {-0.5f, 4, 0},
      {-3.0f, 4, 0},
      {-3.99f, 4, 0},
      {-4.0f, 4, -1},
      {-5.0f, 4, -1},
      {-7.0f, 4, -1},
      {-8.0f, 4, -2},
      {10.0f, 3, 3},
      {-10.0f, 3, -3},
      {7.0f, 1, 7},
      {7.0f, -2, -3},
      // The largest floats whose quotient still fits 32 bits, and the most negative one.
      {8589933568.0f, 4, 2147483392},
      {-8589934592.0f, 4, std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapToTile(c.map, c.scale), c.tile) << c.map << " / " << c.scale;
  }
}

TEST(MapToTile, QuotientOutsideThirtyTwoBitsIsAnOverflow) {
  // 8589934592 / 4 = 2147483648 is one past the largest 32-bit integer. -8589935616 is the next
  // float below -8589934592, whose quotient still fits. Converting an out-of-range, infinite or
  // NaN float to an integer is undefined in C++, so these have to be refused before the
  // conversion.
  const struct {
    float map;
    std::int16_t scale;
  } cases[] = {
      {8589934592.0f, 4},
      {-8589935616.0f, 4},
      {std::numeric_limits<float>::max(), 4},
      {std::numeric_limits<float>::infinity(), 4},
      {-std::numeric_limits<float>::infinity(), 4},
      {std::numeric_limits<float>::quiet_NaN(), 4},
      {1.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.map) + " / " + std::to_string(c.scale));
    try {
      MapToTile(c.map, c.scale);
      ADD_FAILURE() << "no error";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::Overflow);
    }
  }
  try {
    MapToTile(1e30f, 4);
    ADD_FAILURE() << "no error for 1e30";
  } catch (const FatalError& error) {
    // 1e30f holds the nearest float, which nine significant digits show as 1.00000002e+30.
    EXPECT_EQ(std::string(error.what()),
              "Overflow: tile coordinate: map coordinate 1.00000002e+30 divided by 4 is outside "
              "the 32-bit integers");
  }
}

// Where rectangles overlap, the order of entries decides the winner, so new entries must not move
// ahead of those they overlap. The reversed rectangles contain no point, since no x is both at
// least 50 and at most 40. Level 2 has no entries, and the one on level 3 has an empty name.
const std::string kLookupFile =
    "0,100,200,300,400\r\nBig\r\n"         // entry 0
    "0,150,250,160,260\r\nInside big\r\n"  // entry 1: wholly under entry 0, never wins
    "0,250,350,500,600\r\nOverlap\r\n"     // entry 2: shares a corner with entry 0
    "0,10,10,10,10\r\nPoint\r\n"
    "0,50,10,40,20\r\nReversed x\r\n"
    "0,60,20,70,10\r\nReversed y\r\n"
    "0,-32768,-32768,-32760,-32760\r\nFar corner low\r\n"
    "0,32760,32760,32767,32767\r\nFar corner high\r\n"
    "0,-20,-20,-5,-5\r\nNegative\r\n"
    "1,0,0,20,20\r\nOther level\r\n"
    "3,0,0,0,0\r\n\r\n";

TEST(FindAreaName, FirstContainingRectangleOfTheLevel) {
  const LocationTable table = Load(kLookupFile);
  // Edges belong to the rectangle, and points are compared without being cut to integers: 300.25
  // is already outside Big and falls to Overlap, and -32768.5 misses the far corner. NaN fails
  // every comparison, so it lies in no rectangle.
  const struct {
    std::int16_t level;
    float x, y;
    const char* name;
  } cases[] = {
      {0, 100.0f, 200.0f, "Big"},
      {0, 300.0f, 400.0f, "Big"},
      {0, 100.0f, 400.0f, "Big"},
      {0, 300.0f, 200.0f, "Big"},
      {0, 300.5f, 300.0f, "Unnamed location"},
      {0, 99.5f, 300.0f, "Unnamed location"},
      {0, 200.0f, 199.99f, "Unnamed location"},
      {0, 200.0f, 400.01f, "Unnamed location"},
      {0, 155.0f, 255.0f, "Big"},
      {0, 275.0f, 375.0f, "Big"},
      {0, 300.25f, 375.0f, "Overlap"},
      {0, 500.0f, 600.0f, "Overlap"},
      {0, 10.0f, 10.0f, "Point"},
      {0, 10.5f, 10.0f, "Unnamed location"},
      {0, 9.75f, 10.0f, "Unnamed location"},
      {0, 45.0f, 15.0f, "Unnamed location"},
      {0, 65.0f, 15.0f, "Unnamed location"},
      {0, -32768.0f, -32768.0f, "Far corner low"},
      {0, -32768.5f, -32764.0f, "Unnamed location"},
      {0, 32767.0f, 32767.0f, "Far corner high"},
      {0, 32767.5f, 32764.0f, "Unnamed location"},
      {0, -5.0f, -20.0f, "Negative"},
      {0, -4.5f, -10.0f, "Unnamed location"},
      {0, 10.0f, 10.0f, "Point"},
      {1, 10.0f, 10.0f, "Other level"},
      {1, 150.0f, 250.0f, "Unnamed location"},
      {2, 10.0f, 10.0f, "Unnamed location"},
      {3, 0.0f, 0.0f, ""},
      {3, 0.0f, 0.25f, "Unnamed location"},
      {5, 0.0f, 0.0f, "Unnamed location"},
      {0, std::numeric_limits<float>::quiet_NaN(), 300.0f, "Unnamed location"},
      {0, 200.0f, std::numeric_limits<float>::infinity(), "Unnamed location"},
      {0, -std::numeric_limits<float>::infinity(), 300.0f, "Unnamed location"},
      {0, 1e30f, -1e30f, "Unnamed location"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindAreaName(table, c.level, c.x, c.y), c.name)
        << "level " << c.level << " at " << c.x << ", " << c.y;
  }
}

TEST(FindAreaName, EmptyNameGivesEmptyBrackets) {
  const LocationTable table = Load(kLookupFile);
  // A matched entry with an empty name stays empty; the unnamed text is for points without a
  // match.
  EXPECT_EQ(BuildStatusText(FindAreaName(table, 3, 0.0f, 0.0f), MapToTile(0.0f, 4),
                            MapToTile(0.0f, 4), 3),
            "[] Teleport coordinates: 0, 0, 3 ");
}

TEST(FindAreaName, LevelOutsideTheTableIsAnIndexOutOfRange) {
  const LocationTable table = Load(kLookupFile);
  // The nearest values outside levels 0 to 5. A level within that range but without entries, such
  // as 5, gives the unnamed text instead of an error.
  for (const std::int16_t level : {-1, 6}) {
    try {
      FindAreaName(table, level, 0.0f, 0.0f);
      ADD_FAILURE() << "no error for level " << level;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::IndexOutOfRange);
    }
  }
}

// The reference: the plain scan, float point against each integer bound.
int PlainScan(const LocationTable& table, int level, float x, float y) {
  for (int i = 0; i < table.locCount(level); ++i) {
    const LocationRect r = table.locRect(level, i);
    // The bounds used here are small enough to be exact as floats, so no rounding blurs an edge.
    if (x >= r.x1 && y >= r.y1 && x <= r.x2 && y <= r.y2) {
      return i;
    }
  }
  return -1;
}

TEST(FindAreaName, AgreesWithThePlainScanAtEveryCountAndPosition) {
  // A fixed seed gives the same rectangles and points on each run with the same standard library,
  // so a failure can be repeated.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> coordinate(-40, 40);
  // Divided by 4 below, this gives exact quarter steps from -42.5 to 42.5, on, between and beyond
  // the integer edges.
  std::uniform_int_distribution<int> quarter(-170, 170);
  // Counts around the block size and the full level; few, small rectangles, so that the
  // first match falls anywhere, often late or nowhere.
  for (const int count : {0, 1, 31, 32, 33, 63, 64, 65, 100, 999, 1000}) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      const int x = coordinate(random);
      const int y = coordinate(random);
      // coordinate / 8 truncates to -5 through 5, so some rectangles have no width or height and
      // others are reversed and match nothing. The name carries the entry's index.
      bytes += "2," + std::to_string(x) + "," + std::to_string(y) + "," +
               std::to_string(x + coordinate(random) / 8) + "," +
               std::to_string(y + coordinate(random) / 8) + "\r\nE" + std::to_string(i) + "\r\n";
    }
    const LocationTable table = Load(bytes);
    for (int probe = 0; probe < 3000; ++probe) {
      const float x = static_cast<float>(quarter(random)) / 4.0f;
      const float y = static_cast<float>(quarter(random)) / 4.0f;
      const int expected = PlainScan(table, 2, x, y);
      ASSERT_EQ(FindAreaIndex(table, 2, x, y), expected)
          << "count " << count << " at " << x << ", " << y;
      // Names are unique within the level, so this also checks that the index found leads to its
      // own name.
      std::string expectedName(kUnnamedLocation);
      if (expected >= 0) {
        expectedName = "E";
        expectedName += std::to_string(expected);
      }
      ASSERT_EQ(FindAreaName(table, 2, x, y), expectedName);
    }
  }
}

TEST(FindAreaName, OnlyTheLastOfAThousandMatches) {
  std::string bytes;
  // 999 entries that miss the point 500, 500 fill the level up to its last place, so the match has
  // index 999 and a search that stops short would not find it.
  for (int i = 0; i < kLevelCapacity - 1; ++i) {
    bytes += "4,0,0,10,10\r\nNear\r\n";
  }
  bytes += "4,500,500,500,500\r\nLast\r\n";
  const LocationTable table = Load(bytes);
  EXPECT_EQ(FindAreaIndex(table, 4, 500.0f, 500.0f), 999);
  EXPECT_EQ(FindAreaName(table, 4, 500.0f, 500.0f), "Last");
  EXPECT_EQ(FindAreaName(table, 4, 10.0f, 0.0f), "Near");
}

}  // namespace
}  // namespace tolvarn
