#include "tools/demo_maps/demo_maps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "catalogue/area_lookup.h"
#include "platform/bmp/bmp_encoder.h"
#include "tools/demo_maps/file_replacement.h"
#include "tools/demo_maps/tiny_font.h"

namespace tolvarn::demo {
namespace {

// Map-picture pixels between grid lines.
constexpr int kGridStep = 256;

using Colour = std::uint32_t;

int Red(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(Colour c) { return static_cast<int>(c & 0xFF); }

Colour Rgb(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<Colour>(std::clamp(v, 0, 255)); };
  return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

// t runs from 0 (a) to 256 (b).
Colour Mix(Colour a, Colour b, int t) {
  return Rgb(Red(a) + (Red(b) - Red(a)) * t / 256, Green(a) + (Green(b) - Green(a)) * t / 256,
             Blue(a) + (Blue(b) - Blue(a)) * t / 256);
}

Colour Shade(Colour c, int factor256) {
  return Rgb(Red(c) * factor256 / 256, Green(c) * factor256 / 256, Blue(c) * factor256 / 256);
}

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  h *= 0x27D4EB2Du;
  h ^= h >> 16;
  return h;
}

// A colour ramp over heights 0 to 65535, given by stops at heights 0 to 255.
struct Stop {
  int at;
  Colour colour;
};

Colour RampColour(const std::vector<Stop>& stops, int height) {
  const int h8 = height / 257;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (h8 <= stops[i].at) {
      const int from = stops[i - 1].at * 257;
      const int to = stops[i].at * 257;
      const int t = to > from ? (height - from) * 256 / (to - from) : 256;
      return Mix(stops[i - 1].colour, stops[i].colour, std::clamp(t, 0, 256));
    }
  }
  return stops.back().colour;
}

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

const LevelStyle& Style(int level) {
  // clang-format off
  static const std::array<LevelStyle, kLevelCount> styles = {{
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
  }};
  // clang-format on
  return styles.at(static_cast<std::size_t>(level));
}

// Roads (or corridors) of each level as polylines through map pixels.
const std::vector<std::vector<std::pair<int, int>>>& Roads(int level) {
  static const std::array<std::vector<std::vector<std::pair<int, int>>>, kLevelCount> roads = {{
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
  }};
  return roads.at(static_cast<std::size_t>(level));
}

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size) {}

  int size() const { return size_; }
  std::vector<Colour>& pixels() { return pixels_; }

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < size_ && y < size_; }
  Colour Get(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Colour c) {
    if (Contains(x, y)) pixels_[Index(x, y)] = c;
  }
  void Blend(int x, int y, Colour c, int alpha256) {
    if (Contains(x, y)) pixels_[Index(x, y)] = Mix(pixels_[Index(x, y)], c, alpha256);
  }

  // Inclusive corners, clipped to the picture.
  void FillRect(int x1, int y1, int x2, int y2, Colour c) {
    for (int y = std::max(y1, 0); y <= std::min(y2, size_ - 1); ++y) {
      for (int x = std::max(x1, 0); x <= std::min(x2, size_ - 1); ++x) {
        pixels_[Index(x, y)] = c;
      }
    }
  }

  void FillDisc(int cx, int cy, int r, Colour c) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (dx * dx + dy * dy <= r * r) Set(cx + dx, cy + dy, c);
      }
    }
  }

  // Text in the tiny font with its top-left corner at (x, y), with a dark shadow when
  // alpha256 is 256 and none when the text is to stay faint.
  void Text(int x, int y, std::string_view text, Colour c, int alpha256) {
    for (char ch : text) {
      const auto rows = Glyph(ch);
      for (int gy = 0; gy < kGlyphHeight; ++gy) {
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          if ((rows[gy] >> (kGlyphWidth - 1 - gx)) & 1) {
            if (alpha256 == 256) Set(x + gx + 1, y + gy + 1, 0x101010);
            Blend(x + gx, y + gy, c, alpha256);
          }
        }
      }
      x += kGlyphAdvance;
    }
  }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) +
           static_cast<std::size_t>(x);
  }

  int size_;
  std::vector<Colour> pixels_;
};

// Smoothed value noise of several octaves, ranked so that every height 0..65535 is about
// equally common: a ramp position then stands for a share of the map's area.
std::vector<std::uint16_t> HeightField(int size, const LevelStyle& style) {
  const std::size_t count = static_cast<std::size_t>(size) * size;
  std::vector<std::uint32_t> sum(count, 0);
  std::uint32_t weight = 128;
  std::uint32_t totalWeight = 0;
  for (int period = size / 4; period >= 8; period /= 2, weight = std::max(weight / 2, 2u)) {
    totalWeight += weight;
    std::vector<std::int64_t> smooth(static_cast<std::size_t>(period));
    for (int f = 0; f < period; ++f) {
      const std::int64_t t = static_cast<std::int64_t>(f) * 65536 / period;
      smooth[f] = (t * t * (3 * 65536 - 2 * t)) >> 32;
    }
    const int cells = size / period + 1;
    std::vector<std::int64_t> column(static_cast<std::size_t>(cells) + 1);
    for (int y = 0; y < size; ++y) {
      const auto iy = static_cast<std::uint32_t>(y / period);
      const std::int64_t sy = smooth[y % period];
      for (int ix = 0; ix <= cells; ++ix) {
        const auto ux = static_cast<std::uint32_t>(ix);
        const std::int64_t top = Hash(ux, iy, style.seed + weight) & 0xFFFF;
        const std::int64_t bottom = Hash(ux, iy + 1, style.seed + weight) & 0xFFFF;
        column[ix] = (top * (65536 - sy) + bottom * sy) >> 16;
      }
      std::uint32_t* row = sum.data() + static_cast<std::size_t>(y) * size;
      for (int ix = 0, x = 0; x < size; ++ix) {
        const std::int64_t left = column[ix];
        const std::int64_t right = column[ix + 1];
        for (int f = 0; f < period; ++f, ++x) {
          const std::int64_t v = (left * (65536 - smooth[f]) + right * smooth[f]) >> 16;
          row[x] += static_cast<std::uint32_t>(v) * weight;
        }
      }
    }
  }

  // Sink the edges so that the land lies in the middle of the picture. The size is a power
  // of two, so the distance from the centre scales by a shift.
  const std::int64_t centre = size / 2;
  int shift = 0;
  while ((std::int64_t{1} << shift) < centre * centre) ++shift;
  const std::uint64_t inverseWeight = (std::uint64_t{1} << 32) / totalWeight;
  std::vector<std::uint16_t> raw(count);
  for (int y = 0; y < size; ++y) {
    const std::int64_t dy = y - centre;
    for (int x = 0; x < size; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * size + x;
      const std::int64_t dx = x - centre;
      const std::int64_t r2 = ((dx * dx + dy * dy) << 16) >> shift;
      std::int64_t sink = std::max<std::int64_t>(0, r2 - 30000) * style.edgeFalloff / 8;
      // The islet is a dome of land that lifts the sunken sea floor around it.
      const std::int64_t ix = x - style.isletX;
      const std::int64_t iy = y - style.isletY;
      const std::int64_t radius = style.isletRadius;
      if (std::abs(ix) < radius && std::abs(iy) < radius) {
        const std::int64_t ir2 = (ix * ix + iy * iy) * 65536 / (radius * radius);
        sink -= std::max<std::int64_t>(0, 65536 - ir2) * 7 / 16;
      }
      const auto mean = static_cast<std::int64_t>((sum[i] * inverseWeight) >> 32);
      raw[i] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(mean - sink, 0, 65535));
    }
  }

  std::vector<std::uint64_t> rank(65536, 0);
  for (std::uint16_t h : raw) ++rank[h];
  std::uint64_t below = 0;
  for (auto& r : rank) {
    const std::uint64_t here = r;
    r = (below + here / 2) * 65535 / count;
    below += here;
  }
  for (auto& h : raw) h = static_cast<std::uint16_t>(rank[h]);
  return raw;
}

// Raise the land around every area so that each stands on dry ground with a shore.
void RaiseAreas(std::vector<std::uint16_t>& heights, int size, int level, int seaLevel) {
  constexpr int kMargin = 40;
  const int base = seaLevel * 257 + 2600;
  for (const DemoArea& a : DemoAreas()) {
    if (a.level != level) continue;
    for (int y = std::max(a.y1 - kMargin, 0); y <= std::min(a.y2 + kMargin, size - 1); ++y) {
      for (int x = std::max(a.x1 - kMargin, 0); x <= std::min(a.x2 + kMargin, size - 1); ++x) {
        const int dx = std::max({a.x1 - x, 0, x - a.x2});
        const int dy = std::max({a.y1 - y, 0, y - a.y2});
        const int d = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        const int floor = base - d * 80;
        auto& h = heights[static_cast<std::size_t>(y) * size + x];
        // Keep a little of the ground's own relief on the raised land.
        if (h < floor) h = static_cast<std::uint16_t>(std::min(floor + h / 8, 65535));
      }
    }
  }
}

void PaintTerrain(Canvas& canvas, const std::vector<std::uint16_t>& heights,
                  const LevelStyle& style) {
  const int size = canvas.size();
  const int sea = style.seaLevel * 257;
  auto height = [&](int x, int y) {
    x = std::clamp(x, 0, size - 1);
    y = std::clamp(y, 0, size - 1);
    return static_cast<int>(heights[static_cast<std::size_t>(y) * size + x]);
  };
  std::vector<Colour> ramp(65536);
  for (int h = 0; h < 65536; ++h) ramp[h] = RampColour(style.ramp, h);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int h = height(x, y);
      Colour c = ramp[h];
      if (h > sea) {
        // Light from the top left.
        const int slope = height(x - 2, y - 2) - height(x + 2, y + 2);
        c = Shade(c, 256 + std::clamp(slope / 6, -70, 70));
      }
      canvas.Set(x, y, c);
    }
  }
}

void PaintRoads(Canvas& canvas, const std::vector<std::uint16_t>& heights, int level,
                const LevelStyle& style) {
  const int size = canvas.size();
  const int sea = style.seaLevel * 257;
  const int r = style.roadRadius;
  for (const auto& road : Roads(level)) {
    for (std::size_t i = 1; i < road.size(); ++i) {
      const auto [ax, ay] = road[i - 1];
      const auto [bx, by] = road[i];
      const int steps = std::max(std::abs(bx - ax), std::abs(by - ay));
      for (int s = 0; s <= steps; ++s) {
        const int cx = ax + (bx - ax) * s / std::max(steps, 1);
        const int cy = ay + (by - ay) * s / std::max(steps, 1);
        for (int dy = -r; dy <= r; ++dy) {
          for (int dx = -r; dx <= r; ++dx) {
            const int x = cx + dx;
            const int y = cy + dy;
            if (dx * dx + dy * dy > r * r || !canvas.Contains(x, y)) continue;
            const bool wet = heights[static_cast<std::size_t>(y) * size + x] <= sea;
            canvas.Set(x, y, wet ? style.bridge : style.road);
          }
        }
      }
    }
  }
}

std::uint32_t AreaSeed(const DemoArea& a) {
  return Hash(static_cast<std::uint32_t>(a.x1), static_cast<std::uint32_t>(a.y1),
              static_cast<std::uint32_t>(a.level));
}

void PaintTown(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.FillRect(a.x1, a.y1, a.x2, a.y2, s.paving);
  constexpr std::array<Colour, 3> roofs = {0xA0402C, 0x8C5A3C, 0x6C6C7C};
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  constexpr int kCell = 22;
  for (int y = a.y1 + 4; y + kCell <= a.y2 - 2; y += kCell) {
    for (int x = a.x1 + 4; x + kCell <= a.x2 - 2; x += kCell) {
      if (std::abs(x + kCell / 2 - mx) < 30 && std::abs(y + kCell / 2 - my) < 30) continue;
      const std::uint32_t h =
          Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), AreaSeed(a));
      if (h % 7 == 0) continue;
      const int w = 12 + static_cast<int>(h >> 8) % 6;
      const int hgt = 12 + static_cast<int>(h >> 12) % 6;
      const Colour roof = roofs[(h >> 16) % roofs.size()];
      c.FillRect(x, y, x + w, y + hgt, Shade(roof, 170));
      c.FillRect(x + 1, y + 1, x + w - 1, y + hgt - 1, roof);
      c.FillRect(x + 1, y + hgt / 2, x + w - 1, y + hgt / 2, Shade(roof, 200));
    }
  }
  c.FillRect(mx - 26, my - 26, mx + 26, my + 26, Mix(s.paving, 0xFFFFFF, 60));
  c.FillDisc(mx, my, 6, 0x404040);
  c.FillDisc(mx, my, 4, 0x3A78B8);
}

void PaintCastle(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  constexpr Colour kStone = 0x8C8C8C;
  constexpr int kWall = 8;
  c.FillRect(a.x1, a.y1, a.x2, a.y2, Shade(kStone, 160));
  c.FillRect(a.x1 + 2, a.y1 + 2, a.x2 - 2, a.y2 - 2, kStone);
  c.FillRect(a.x1 + kWall, a.y1 + kWall, a.x2 - kWall, a.y2 - kWall, s.ground);
  const int mx = (a.x1 + a.x2) / 2;
  c.FillRect(mx - 8, a.y2 - kWall, mx + 8, a.y2, s.road);
  for (int tx : {a.x1, a.x2 - 20}) {
    for (int ty : {a.y1, a.y2 - 20}) {
      c.FillRect(tx, ty, tx + 20, ty + 20, 0x606060);
      c.FillRect(tx + 4, ty + 4, tx + 16, ty + 16, 0x7A7A7A);
    }
  }
  const int kw = (a.x2 - a.x1) / 5;
  const int kh = (a.y2 - a.y1) / 5;
  const int my = (a.y1 + a.y2) / 2;
  c.FillRect(mx - kw, my - kh, mx + kw, my + kh, 0x5A5A5A);
  c.FillRect(mx - kw + 3, my - kh + 3, mx + kw - 3, my + kh - 3, 0x9A9A9A);
}

void PaintHall(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.FillRect(a.x1, a.y1, a.x2, a.y2, s.wall);
  for (int y = a.y1 + 4; y <= a.y2 - 4; ++y) {
    for (int x = a.x1 + 4; x <= a.x2 - 4; ++x) {
      c.Set(x, y, (((x - a.x1) / 8 + (y - a.y1) / 8) % 2) ? s.floorA : s.floorB);
    }
  }
  for (int y = a.y1 + 30; y <= a.y2 - 24; y += 40) {
    for (int x = a.x1 + 30; x <= a.x2 - 24; x += 40) {
      c.FillDisc(x, y, 5, s.wall);
    }
  }
}

void PaintLake(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  const std::int64_t rx = (a.x2 - a.x1) / 2;
  const std::int64_t ry = (a.y2 - a.y1) / 2;
  const std::int64_t cx = a.x1 + rx;
  const std::int64_t cy = a.y1 + ry;
  const int sea = s.seaLevel * 257;
  for (int y = a.y1; y <= a.y2; ++y) {
    for (int x = a.x1; x <= a.x2; ++x) {
      const std::int64_t dx = x - cx;
      const std::int64_t dy = y - cy;
      // 0 at the centre, 65536 on the ellipse.
      const std::int64_t r = (dx * dx * ry * ry + dy * dy * rx * rx) * 65536 / (rx * rx * ry * ry);
      if (r > 65536) continue;
      const int depth = static_cast<int>(r * sea / 65536);
      c.Set(x, y, r > 60000 ? RampColour(s.ramp, sea + 600) : RampColour(s.ramp, depth));
    }
  }
}

void PaintForest(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.FillRect(a.x1, a.y1, a.x2, a.y2, Shade(s.ground, 210));
  constexpr int kCell = 11;
  for (int y = a.y1 + 6; y <= a.y2 - 6; y += kCell) {
    for (int x = a.x1 + 6; x <= a.x2 - 6; x += kCell) {
      const std::uint32_t h =
          Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), AreaSeed(a));
      const int tx = x + static_cast<int>(h % 5) - 2;
      const int ty = y + static_cast<int>((h >> 4) % 5) - 2;
      const int r = 4 + static_cast<int>((h >> 8) % 3);
      c.FillDisc(tx, ty, r, s.treeDark);
      c.FillDisc(tx - 1, ty - 1, r - 2, s.treeLight);
    }
  }
}

void PaintMountains(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  const int w = a.x2 - a.x1;
  for (int y = a.y1; y <= a.y2; ++y) {
    for (int x = a.x1; x <= a.x2; ++x) {
      // Ridges run across the range; the peaks are the crests of a folded sawtooth.
      const int along = (x - a.x1) * 256 / std::max(w, 1);
      const int wave =
          static_cast<int>(Hash(static_cast<std::uint32_t>(along / 16), 0, AreaSeed(a)) % 24);
      const int ridge = ((y - a.y1) * 3 + x + wave) % 48;
      const int fold = ridge < 24 ? ridge : 48 - ridge;
      Colour col = Mix(s.rock, 0xB4B0AA, fold * 256 / 24);
      if (fold > 20 && ((x + y) / 6) % 3 == 0) col = 0xF2F2F2;
      c.Set(x, y, col);
    }
  }
}

void PaintShrine(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.FillRect(a.x1, a.y1, a.x2, a.y2, s.ground);
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  const int r = std::min(a.x2 - a.x1, a.y2 - a.y1) / 2 - 4;
  c.FillDisc(mx, my, r, 0x9A968C);
  c.FillDisc(mx, my, r - 3, 0xD8D4C8);
  c.FillRect(mx - 2, my - r + 8, mx + 2, my + r - 8, 0xE8C050);
  c.FillRect(mx - r + 8, my - 2, mx + r - 8, my + 2, 0xE8C050);
}

void PaintRuins(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.FillRect(a.x1, a.y1, a.x2, a.y2, Shade(s.ground, 230));
  constexpr int kCell = 24;
  for (int y = a.y1 + 6; y + kCell <= a.y2; y += kCell) {
    for (int x = a.x1 + 6; x + kCell <= a.x2; x += kCell) {
      const std::uint32_t h =
          Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), AreaSeed(a));
      if (h % 5 < 3) c.FillRect(x, y, x + kCell, y + 2, s.rock);
      if ((h >> 4) % 5 < 3) c.FillRect(x, y, x + 2, y + kCell, s.rock);
      c.FillDisc(x + static_cast<int>((h >> 8) % kCell), y + static_cast<int>((h >> 16) % kCell), 1,
                 Shade(s.rock, 180));
    }
  }
}

void PaintCave(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.FillRect(a.x1, a.y1, a.x2, a.y2, s.rock);
  for (int y = a.y1; y <= a.y2; ++y) {
    for (int x = a.x1; x <= a.x2; ++x) {
      if (Hash(static_cast<std::uint32_t>(x / 3), static_cast<std::uint32_t>(y / 3), 7) % 4 == 0) {
        c.Set(x, y, Shade(s.rock, 200));
      }
    }
  }
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  const int r = std::min(a.x2 - a.x1, a.y2 - a.y1) / 3;
  c.FillDisc(mx, my, r + 3, Shade(s.rock, 150));
  c.FillDisc(mx, my, r, 0x0C0C0C);
}

void PaintCamp(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.FillRect(a.x1, a.y1, a.x2, a.y2, s.ground);
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  const std::array<std::pair<int, int>, 4> tents = {{{-30, -22}, {18, -24}, {-34, 14}, {20, 12}}};
  for (const auto& [ox, oy] : tents) {
    for (int row = 0; row < 14; ++row) {
      c.FillRect(mx + ox + 7 - row / 2, my + oy + row, mx + ox + 7 + row / 2, my + oy + row,
                 row == 13 ? 0x806040 : 0xE0D0A0);
    }
  }
  c.FillDisc(mx, my, 5, 0xFF8020);
  c.FillDisc(mx, my, 2, 0xFFE040);
}

void PaintTower(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.FillRect(a.x1, a.y1, a.x2, a.y2, s.rock);
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  const int r = std::min(a.x2 - a.x1, a.y2 - a.y1) / 3;
  c.FillDisc(mx, my, r + 2, 0x505050);
  c.FillDisc(mx, my, r, 0xF0F0F0);
  c.FillDisc(mx, my, r / 2, 0xFFE060);
}

void PaintArea(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  switch (a.kind) {
    case AreaKind::Town:
      return PaintTown(c, a, s);
    case AreaKind::Castle:
      return PaintCastle(c, a, s);
    case AreaKind::Hall:
      return PaintHall(c, a, s);
    case AreaKind::Lake:
      return PaintLake(c, a, s);
    case AreaKind::Forest:
      return PaintForest(c, a, s);
    case AreaKind::Mountains:
      return PaintMountains(c, a, s);
    case AreaKind::Shrine:
      return PaintShrine(c, a, s);
    case AreaKind::Ruins:
      return PaintRuins(c, a, s);
    case AreaKind::Cave:
      return PaintCave(c, a, s);
    case AreaKind::Camp:
      return PaintCamp(c, a, s);
    case AreaKind::Tower:
      return PaintTower(c, a, s);
  }
}

// A faint line every kGridStep pixels, each crossing labelled with its tile coordinates in
// the form the status line uses.
void PaintGrid(Canvas& c, const LevelStyle& s) {
  const int size = c.size();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (x % kGridStep == 0 || y % kGridStep == 0) c.Blend(x, y, s.grid, 70);
    }
  }
  for (int y = 0; y < size; y += kGridStep) {
    for (int x = 0; x < size; x += kGridStep) {
      c.Text(x + 3, y + 3, HexText(x / kPixelsPerTile) + "," + HexText(y / kPixelsPerTile), s.label,
             150);
    }
  }
}

void PaintOutline(Canvas& c, const DemoArea& a, Colour colour) {
  c.FillRect(a.x1, a.y1, a.x2, a.y1 + 1, colour);
  c.FillRect(a.x1, a.y2 - 1, a.x2, a.y2, colour);
  c.FillRect(a.x1, a.y1, a.x1 + 1, a.y2, colour);
  c.FillRect(a.x2 - 1, a.y1, a.x2, a.y2, colour);
}

void PaintName(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  const int y = a.y1 >= kGlyphHeight + 4 ? a.y1 - kGlyphHeight - 3 : a.y2 + 4;
  c.Text(a.x1 + 1, y, a.name, s.name, 256);
}

}  // namespace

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

std::uint32_t OutlineColour(int level) { return Style(level).outline; }

std::vector<std::uint32_t> RenderLevel(int level) {
  const LevelStyle& style = Style(level);
  const int size = MapExtent(level);
  std::vector<std::uint16_t> heights = HeightField(size, style);
  RaiseAreas(heights, size, level, style.seaLevel);

  Canvas canvas(size);
  PaintTerrain(canvas, heights, style);
  PaintRoads(canvas, heights, level, style);
  // Later areas first, so that an area listed earlier lies on top, as it wins the lookup.
  const auto& areas = DemoAreas();
  for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
    if (it->level == level) PaintArea(canvas, *it, style);
  }
  PaintGrid(canvas, style);
  for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
    if (it->level == level) PaintOutline(canvas, *it, style.outline);
  }
  for (const DemoArea& a : areas) {
    if (a.level == level) PaintName(canvas, a, style);
  }
  return std::move(canvas.pixels());
}

std::string LocationText() {
  std::string out;
  for (const DemoArea& a : DemoAreas()) {
    out += std::to_string(a.level) + ", " + std::to_string(a.x1) + ", " + std::to_string(a.y1) +
           ", " + std::to_string(a.x2) + ", " + std::to_string(a.y2) + "\r\n";
    out += a.name;
    out += "\r\n";
  }
  out += "-1\r\n";
  return out;
}

std::vector<std::string> DemoSetFileNames() {
  std::vector<std::string> names = {"location.txt"};
  for (int level = 0; level < kLevelCount; ++level) {
    names.push_back("lev" + std::to_string(level) + ".bmp");
  }
  return names;
}

void WriteDemoSet(const std::filesystem::path& dir, bool replace) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    throw std::runtime_error("cannot make the folder " + dir.string() + ": " + error.message());
  }
  // Every refusal before the first write, so that a refused run leaves the folder as it was.
  std::vector<std::string> present;
  for (const std::string& name : DemoSetFileNames()) {
    const std::filesystem::file_status status = std::filesystem::symlink_status(dir / name, error);
    if (std::filesystem::is_symlink(status)) {
      throw std::runtime_error("refusing to replace " + (dir / name).string() +
                               ", which is a symbolic link");
    }
    if (std::filesystem::exists(status)) {
      present.push_back(name);
    }
  }
  if (!present.empty() && !replace) {
    std::string list;
    for (const std::string& name : present) {
      list += (list.empty() ? "" : ", ") + name;
    }
    throw std::runtime_error(dir.string() + " already holds " + list +
                             "; refusing to overwrite a set of maps (--force replaces it)");
  }
  ReplaceFile(dir, "location.txt", LocationText());
  for (int level = 0; level < kLevelCount; ++level) {
    const int size = MapExtent(level);
    ReplaceFile(dir, "lev" + std::to_string(level) + ".bmp",
                tolvarn::bmp::EncodeBmp24(size, size, RenderLevel(level)));
  }
}

}  // namespace tolvarn::demo
