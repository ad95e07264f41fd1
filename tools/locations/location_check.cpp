#include "tools/locations/location_check.h"

#include <algorithm>
#include <utility>

#include "catalogue/game_facts.h"
#include "catalogue/readout_text.h"

namespace tolvarn::tools {

namespace {

// The status line at the window's start-up size is 761 pixels wide (11415 twips). At about
// 7 pixels a character, the average of ordinary text in the usual 9-point window fonts at
// 96 dpi, it shows some 108 characters; a status text longer than that loses its end, the
// coordinates, until the window is made wider.
constexpr int kStartUpStatusLinePixels = 761;
constexpr int kPixelsPerCharacter = 7;
constexpr std::size_t kStartUpStatusLineCharacters = kStartUpStatusLinePixels / kPixelsPerCharacter;

// Map points are real numbers, so rectangles here are closed sets of the plane.
struct Box {
  int x1, y1, x2, y2;
};

bool Valid(const Box& b) { return b.x1 <= b.x2 && b.y1 <= b.y2; }

bool Contains(const Box& outer, const Box& inner) {
  return outer.x1 <= inner.x1 && inner.x2 <= outer.x2 && outer.y1 <= inner.y1 &&
         inner.y2 <= outer.y2;
}

// Whether closed intervals cover [from, to] (touching ends join: the sets are closed).
bool IntervalsCover(std::vector<std::pair<int, int>>& spans, int from, int to) {
  std::sort(spans.begin(), spans.end());
  int reached = from;  // [from, reached] is covered once a span has reached it
  for (const auto& [low, high] : spans) {
    if (low > reached) {
      return false;
    }
    if (high >= reached) {
      reached = high;
      if (reached >= to) {
        return true;
      }
    }
  }
  return false;
}

// The total length that a changing set of closed intervals covers, over fixed edges.
class CoveredLength {
 public:
  explicit CoveredLength(const std::vector<int>& edges)
      : edges_(edges), count_(4 * edges.size()), length_(4 * edges.size()) {}

  void add(int from, int to, int delta) {
    const auto index = [&](int value) {
      return static_cast<std::size_t>(std::lower_bound(edges_.begin(), edges_.end(), value) -
                                      edges_.begin());
    };
    update(1, 0, edges_.size() - 1, index(from), index(to), delta);
  }

  int covered() const { return length_[1]; }

 private:
  // Node covers edges [low, high]; the update covers edges [from, to].
  void update(std::size_t node, std::size_t low, std::size_t high, std::size_t from, std::size_t to,
              int delta) {
    if (to <= low || high <= from) {
      return;
    }
    if (from <= low && high <= to) {
      count_[node] += delta;
    } else {
      const std::size_t middle = (low + high) / 2;
      update(2 * node, low, middle, from, to, delta);
      update(2 * node + 1, middle, high, from, to, delta);
    }
    if (count_[node] > 0) {
      length_[node] = edges_[high] - edges_[low];
    } else if (high - low == 1) {
      length_[node] = 0;
    } else {
      length_[node] = length_[2 * node] + length_[2 * node + 1];
    }
  }

  const std::vector<int>& edges_;
  std::vector<int> count_;
  std::vector<int> length_;
};

// Whether the union of the boxes holds every point of target.
bool UnionCovers(const std::vector<Box>& boxes, const Box& target) {
  std::vector<std::pair<int, int>> spans;
  if (target.x1 == target.x2 || target.y1 == target.y2) {
    // A segment or a point: the boxes that hold its line, projected onto it.
    const bool vertical = target.x1 == target.x2;
    for (const Box& b : boxes) {
      if (vertical && b.x1 <= target.x1 && target.x1 <= b.x2) {
        spans.emplace_back(b.y1, b.y2);
      } else if (!vertical && b.y1 <= target.y1 && target.y1 <= b.y2) {
        spans.emplace_back(b.x1, b.x2);
      }
    }
    return vertical ? IntervalsCover(spans, target.y1, target.y2)
                    : IntervalsCover(spans, target.x1, target.x2);
  }
  // A box with area: every union of these boxes is closed, so it holds the whole box
  // exactly when the part of the box that it covers has the box's full area. Swept from
  // left to right with a segment tree over the y edges; a strip whose covered height
  // falls short ends the test at once.
  struct Event {
    int x;
    int delta;  // +1 where a box begins, -1 where it ends
    int y1, y2;
  };
  std::vector<Event> events;
  std::vector<int> ys = {target.y1, target.y2};
  for (const Box& b : boxes) {
    const Box c{std::max(b.x1, target.x1), std::max(b.y1, target.y1), std::min(b.x2, target.x2),
                std::min(b.y2, target.y2)};
    if (c.x1 < c.x2 && c.y1 < c.y2) {
      events.push_back({c.x1, +1, c.y1, c.y2});
      events.push_back({c.x2, -1, c.y1, c.y2});
      ys.push_back(c.y1);
      ys.push_back(c.y2);
    }
  }
  if (events.empty()) {
    return false;
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.x < b.x; });
  CoveredLength tree(ys);
  const int height = target.y2 - target.y1;
  int x = target.x1;
  for (std::size_t e = 0; e < events.size();) {
    if (events[e].x > x && tree.covered() < height) {
      return false;
    }
    x = events[e].x;
    for (; e < events.size() && events[e].x == x; ++e) {
      tree.add(events[e].y1, events[e].y2, events[e].delta);
    }
  }
  return x >= target.x2;
}

// Adds a box to a union held as boxes of which none holds another: a box inside another
// adds nothing to the union, and dropping it keeps the cover test small where entries nest
// or grow, as lists that widen an area entry by entry do.
void AddToUnion(std::vector<Box>& boxes, const Box& box) {
  for (const Box& b : boxes) {
    if (Contains(b, box)) {
      return;
    }
  }
  std::erase_if(boxes, [&](const Box& b) { return Contains(box, b); });
  boxes.push_back(box);
}

// Characters (code points) of a UTF-8 name.
std::size_t Characters(std::string_view name) {
  return static_cast<std::size_t>(
      std::count_if(name.begin(), name.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The name as the viewer shows it: a long one cut after kShownNameLength characters.
std::string Shown(const std::string& name) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((name[i] & 0xC0) != 0x80 && characters++ == kShownNameLength) {
      return name.substr(0, i) + "\u2026";
    }
  }
  return name;
}

// The longest tile coordinate of a map coordinate in [low, high], in hexadecimal: at one of
// the ends, the larger magnitude or the one with a minus sign.
std::int32_t WidestTile(int low, int high) {
  const std::int32_t a = low / kPixelsPerTile;
  const std::int32_t b = high / kPixelsPerTile;
  return HexText(a).size() > HexText(b).size() ? a : b;
}

// The characters of the longest status text that a point of the entry gives.
std::size_t LongestStatusText(const std::string& name, const Box& box, int level) {
  return Characters(BuildStatusText(name, WidestTile(box.x1, box.x2), WidestTile(box.y1, box.y2),
                                    static_cast<std::int16_t>(level)));
}

std::string Subject(int level, std::int32_t line, const std::string& name) {
  return "warning: level " + std::to_string(level) + ", line " + std::to_string(line) + ", \"" +
         Shown(name) + "\": ";
}

}  // namespace

std::vector<Warning> CheckTable(const LocationTable& table) {
  std::vector<Warning> warnings;
  for (int level = 0; level < kLevelCount; ++level) {
    const int last = MapExtent(level) - 1;
    std::vector<Box> earlier;  // the union of the level's earlier valid entries
    for (int i = 0; i < table.locCount(level); ++i) {
      const LocationRect r = table.locRect(level, i);
      const Box box{r.x1, r.y1, r.x2, r.y2};
      const std::int32_t line = table.locLine(level, i);
      const std::string subject = Subject(level, line, table.locName(level, i));
      const auto warn = [&](const std::string& what) {
        warnings.push_back({level, i, line, subject + what});
      };
      if (const std::int64_t length = table.locNameLength(level, i);
          length > static_cast<std::int64_t>(kShownNameLength)) {
        warn("the name is " + std::to_string(length) +
             " characters long; the viewer shows its "
             "first " +
             std::to_string(kShownNameLength) + ", then \"\u2026\"");
      }
      if (const std::size_t length = LongestStatusText(table.locName(level, i), box, level);
          length > kStartUpStatusLineCharacters) {
        warn("the status text runs to " + std::to_string(length) +
             " characters, and the status line shows about " +
             std::to_string(kStartUpStatusLineCharacters) +
             " at the window's start-up size: the coordinates are cut off there");
      }
      if (!Valid(box)) {
        std::string why;
        if (box.x1 > box.x2) {
          why = "x1 " + std::to_string(box.x1) + " > x2 " + std::to_string(box.x2);
        }
        if (box.y1 > box.y2) {
          why += (why.empty() ? "" : " and ") + std::string("y1 ") + std::to_string(box.y1) +
                 " > y2 " + std::to_string(box.y2);
        }
        warn("never matches, since " + why);
        continue;
      }
      int cover = -1;
      for (int j = 0; j < i && cover < 0; ++j) {
        const LocationRect e = table.locRect(level, j);
        if (Contains({e.x1, e.y1, e.x2, e.y2}, box)) {
          cover = j;
        }
      }
      if (cover >= 0) {
        warn("never wins: wholly covered by \"" + Shown(table.locName(level, cover)) +
             "\" on line " + std::to_string(table.locLine(level, cover)));
      } else if (UnionCovers(earlier, box)) {
        warn("never wins: wholly covered by several earlier entries");
      }
      if (box.x2 < 0 || box.y2 < 0 || box.x1 > last || box.y1 > last) {
        warn("wholly outside the level's map (0 to " + std::to_string(last) + ")");
      }
      AddToUnion(earlier, box);
    }
  }
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.line < b.line; });
  return warnings;
}

}  // namespace tolvarn::tools
