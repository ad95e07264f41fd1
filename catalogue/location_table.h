#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/game_facts.h"

namespace tolvarn {

inline constexpr int kLevelCapacity = 1000;

// The most characters of a name that the table keeps. The texts show at most the first
// 1000 (kShownNameLength), so a longer name is kept as its first 1024 with its whole length:
// what any list's names take is bounded, whatever the file's size, and every text stays
// as the whole name gives it.
inline constexpr std::int64_t kKeptNameLength = 1024;

// An area of a level's map picture in picture pixels: left, top, right, bottom, all
// inclusive. Stored as read; x1 > x2 or y1 > y2 is kept and simply never matches.
struct LocationRect {
  std::int16_t x1, y1, x2, y2;
};

// The bounds of one level's entries as four parallel arrays, in file order, so that a scan
// over them compiles to vector compares. Valid while the table lives and is not loaded again.
struct LevelBounds {
  const std::int16_t* x1;
  const std::int16_t* y1;
  const std::int16_t* x2;
  const std::int16_t* y2;
  std::int16_t count;
};

// The named areas of the six levels, up to 1000 a level, in file order. Filled once by
// the loader, read-only afterwards. Every accessor checks its indexes against the fixed
// capacity and throws FatalError (index out of range) outside it; entries at or above a
// level's count read as in the initial state (zero rectangle, empty name, line 0).
class LocationTable {
 public:
  LocationTable();

  std::int16_t locCount(int level) const;
  LocationRect locRect(int level, int entry) const;
  // The name, whole up to kKeptNameLength characters, else its first kKeptNameLength.
  const std::string& locName(int level, int entry) const;
  // The name's length in the file, in characters (one a byte).
  std::int64_t locNameLength(int level, int entry) const;
  // The 1-based line of the location file on which the entry's level field stands.
  std::int32_t locLine(int level, int entry) const;

  LevelBounds bounds(int level) const;

 private:
  friend class LocationLoader;

  struct Level {
    std::array<std::int16_t, kLevelCapacity> x1{};
    std::array<std::int16_t, kLevelCapacity> y1{};
    std::array<std::int16_t, kLevelCapacity> x2{};
    std::array<std::int16_t, kLevelCapacity> y2{};
    std::array<std::int32_t, kLevelCapacity> line{};
    std::array<std::int64_t, kLevelCapacity> nameLength{};
    std::vector<std::string> name;
    std::int16_t count = 0;
  };

  const Level& level(int index) const;

  // Held on the heap: some 120 KB of bounds, lines and lengths, plus the names.
  std::vector<Level> levels_;
};

}  // namespace tolvarn
