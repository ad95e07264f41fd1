/*
 * Answers lookups by level and entry from one array per field, where the same index in each array
 * belongs to the same entry. The arrays have a fixed size, while the names sit in a vector that
 * grows as the loader adds records. So an index within the capacity is enough for the arrays, but
 * a name also needs a check against the count.
 */
#include "catalogue/location_table.h"

#include <string>

#include "catalogue/fatal_error.h"

namespace tolvarn {

namespace {

// Lets locName return a reference even for an entry that has no stored name.
const std::string kEmptyName;

void CheckLevel(int level) {
  if (level < 0 || level >= kLevelCount) {
    throw FatalError(ErrorKind::IndexOutOfRange, "location table: level " + std::to_string(level) +
                                                     " is outside 0 to " +
                                                     std::to_string(kLevelCount - 1));
  }
}

// The limit is the capacity, not the level's count: with 3 entries loaded, entry 3 passes and
// entry 1000 throws.
void CheckEntry(int level, int entry) {
  CheckLevel(level);
  if (entry < 0 || entry >= kLevelCapacity) {
    throw FatalError(ErrorKind::IndexOutOfRange, "location table: entry " + std::to_string(entry) +
                                                     " of level " + std::to_string(level) +
                                                     " is outside 0 to " +
                                                     std::to_string(kLevelCapacity - 1));
  }
}

}  // namespace

LocationTable::LocationTable() : levels_(kLevelCount) {}

const LocationTable::Level& LocationTable::level(int index) const {
  CheckLevel(index);
  return levels_[static_cast<std::size_t>(index)];
}

std::int16_t LocationTable::locCount(int level) const { return this->level(level).count; }

LocationRect LocationTable::locRect(int level, int entry) const {
  CheckEntry(level, entry);
  const Level& l = this->level(level);
  const auto i = static_cast<std::size_t>(entry);
  return {l.x1[i], l.y1[i], l.x2[i], l.y2[i]};
}

const std::string& LocationTable::locName(int level, int entry) const {
  CheckEntry(level, entry);
  const Level& l = this->level(level);
  // The vector holds no string at or above the count, so indexing it there would be undefined.
  return entry < l.count ? l.name[static_cast<std::size_t>(entry)] : kEmptyName;
}

std::int64_t LocationTable::locNameLength(int level, int entry) const {
  CheckEntry(level, entry);
  return this->level(level).nameLength[static_cast<std::size_t>(entry)];
}

std::int32_t LocationTable::locLine(int level, int entry) const {
  CheckEntry(level, entry);
  return this->level(level).line[static_cast<std::size_t>(entry)];
}

// The pointers lead into the table's own arrays, but the count is a copy taken now, and a scan
// must stop at it.
LevelBounds LocationTable::bounds(int level) const {
  const Level& l = this->level(level);
  return {l.x1.data(), l.y1.data(), l.x2.data(), l.y2.data(), l.count};
}

}  // namespace tolvarn
