/*
 * Paints the areas of a map picture, then the grid, outlines and names that lie over them.
 * PaintArea picks one painter by the area's kind; the painter works from the area's rectangle and
 * the level's style and draws through Canvas, which clips at the picture's edge. Irregular details
 * come from Hash of positions, not from a running generator, so no painter depends on what was
 * drawn before it. Within a painter later fills cover earlier ones, so the order of the calls
 * matters.
 */
#include "tools/demo_maps/area_painting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "catalogue/readout_text.h"
#include "tools/demo_maps/noise_hash.h"
#include "tools/demo_maps/tiny_font.h"

namespace tolvarn::demo {
namespace {

// Map-picture pixels between grid lines.
constexpr int kGridStep = 256;

// Only the top-left corner and the level enter, so moving an area's right or bottom edge leaves
// its seed unchanged.
std::uint32_t AreaSeed(const DemoArea& a) {
  return Hash(static_cast<std::uint32_t>(a.x1), static_cast<std::uint32_t>(a.y1),
              static_cast<std::uint32_t>(a.level));
}

void PaintTown(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.fillRect(a.x1, a.y1, a.x2, a.y2, s.paving);
  constexpr std::array<Colour, 3> roofs = {0xA0402C, 0x8C5A3C, 0x6C6C7C};
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  constexpr int kCell = 22;
  for (int y = a.y1 + 4; y + kCell <= a.y2 - 2; y += kCell) {
    for (int x = a.x1 + 4; x + kCell <= a.x2 - 2; x += kCell) {
      // Cells centred less than 30 pixels from the middle on both axes stay empty, for the square
      // painted below.
      if (std::abs(x + kCell / 2 - mx) < 30 && std::abs(y + kCell / 2 - my) < 30) continue;
      const std::uint32_t h =
          Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), AreaSeed(a));
      if (h % 7 == 0) continue;
      // The remainder gives 12 to 17, so with both edges included a house spans at most 18 pixels
      // of its 22-pixel cell, and a gap stays between neighbours.
      const int w = 12 + static_cast<int>(h >> 8) % 6;
      const int hgt = 12 + static_cast<int>(h >> 12) % 6;
      const Colour roof = roofs[(h >> 16) % roofs.size()];
      c.fillRect(x, y, x + w, y + hgt, Shade(roof, 170));
      c.fillRect(x + 1, y + 1, x + w - 1, y + hgt - 1, roof);
      c.fillRect(x + 1, y + hgt / 2, x + w - 1, y + hgt / 2, Shade(roof, 200));
    }
  }
  // The square has to follow the houses: a cell centred 30 pixels left of the middle starts at
  // -41, and a house 17 wide there reaches -24, past the square's edge at -26.
  c.fillRect(mx - 26, my - 26, mx + 26, my + 26, Mix(s.paving, 0xFFFFFF, 60));
  c.fillDisc(mx, my, 6, 0x404040);
  c.fillDisc(mx, my, 4, 0x3A78B8);
}

void PaintCastle(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  constexpr Colour kStone = 0x8C8C8C;
  constexpr int kWall = 8;
  // Each fill leaves a rim of the one before it: 2 pixels of dark edge, then 6 of stone, which
  // make up the 8 of kWall.
  c.fillRect(a.x1, a.y1, a.x2, a.y2, Shade(kStone, 160));
  c.fillRect(a.x1 + 2, a.y1 + 2, a.x2 - 2, a.y2 - 2, kStone);
  c.fillRect(a.x1 + kWall, a.y1 + kWall, a.x2 - kWall, a.y2 - kWall, s.ground);
  const int mx = (a.x1 + a.x2) / 2;
  // Replaces 17 pixels of the bottom wall with road, so it must come after the wall fills.
  c.fillRect(mx - 8, a.y2 - kWall, mx + 8, a.y2, s.road);
  for (int tx : {a.x1, a.x2 - 20}) {
    for (int ty : {a.y1, a.y2 - 20}) {
      c.fillRect(tx, ty, tx + 20, ty + 20, 0x606060);
      c.fillRect(tx + 4, ty + 4, tx + 16, ty + 16, 0x7A7A7A);
    }
  }
  // A fifth of the size goes to each side of the middle: with corners 100 apart, kw is 20 and the
  // block is 41 pixels wide.
  const int kw = (a.x2 - a.x1) / 5;
  const int kh = (a.y2 - a.y1) / 5;
  const int my = (a.y1 + a.y2) / 2;
  c.fillRect(mx - kw, my - kh, mx + kw, my + kh, 0x5A5A5A);
  c.fillRect(mx - kw + 3, my - kh + 3, mx + kw - 3, my + kh - 3, 0x9A9A9A);
}

void PaintHall(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.fillRect(a.x1, a.y1, a.x2, a.y2, s.wall);
  for (int y = a.y1 + 4; y <= a.y2 - 4; ++y) {
    for (int x = a.x1 + 4; x <= a.x2 - 4; ++x) {
      // Squares of 8 pixels are counted from the area's corner: at offset (8, 0) the sum is 1 and
      // gives floorA, at (8, 8) it is 2 and gives floorB.
      c.set(x, y, (((x - a.x1) / 8 + (y - a.y1) / 8) % 2) ? s.floorA : s.floorB);
    }
  }
  for (int y = a.y1 + 30; y <= a.y2 - 24; y += 40) {
    for (int x = a.x1 + 30; x <= a.x2 - 24; x += 40) {
      c.fillDisc(x, y, 5, s.wall);
    }
  }
}

void PaintLake(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  // The products below need 64 bits: with rx and ry both 200, the last factor brings them to about
  // 10^14. Both half sizes must be at least 1, as their squares form the divisor.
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
      // r grows with the square of the distance, so halfway out it is 16384 and the height is a
      // quarter of sea level: the bed is flat in the middle and steep at the rim.
      const int depth = static_cast<int>(r * sea / 65536);
      // Past 60000, about 96 percent of the way out, the colour is taken from just above sea
      // level, which gives the water a shore.
      c.set(x, y, r > 60000 ? RampColour(s.ramp, sea + 600) : RampColour(s.ramp, depth));
    }
  }
}

void PaintForest(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.fillRect(a.x1, a.y1, a.x2, a.y2, Shade(s.ground, 210));
  constexpr int kCell = 11;
  for (int y = a.y1 + 6; y <= a.y2 - 6; y += kCell) {
    for (int x = a.x1 + 6; x <= a.x2 - 6; x += kCell) {
      const std::uint32_t h =
          Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), AreaSeed(a));
      // Shifts of -2 to 2 break up the 11-pixel rows. Different bits of the one hash set the
      // shifts and the radius of 4 to 6.
      const int tx = x + static_cast<int>(h % 5) - 2;
      const int ty = y + static_cast<int>((h >> 4) % 5) - 2;
      const int r = 4 + static_cast<int>((h >> 8) % 3);
      c.fillDisc(tx, ty, r, s.treeDark);
      // Smaller and moved up and left, so the dark disc shows mostly at the lower right, as shade.
      c.fillDisc(tx - 1, ty - 1, r - 2, s.treeLight);
    }
  }
}

void PaintMountains(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  const int w = a.x2 - a.x1;
  for (int y = a.y1; y <= a.y2; ++y) {
    for (int x = a.x1; x <= a.x2; ++x) {
      // Ridges run across the range; the peaks are the crests of a folded sawtooth.
      const int along = (x - a.x1) * 256 / std::max(w, 1);
      // All columns in a step of 16 share one offset of 0 to 23. The steps scale with the width:
      // in an area 512 wide each covers 32 pixels.
      const int wave =
          static_cast<int>(Hash(static_cast<std::uint32_t>(along / 16), 0, AreaSeed(a)) % 24);
      const int ridge = ((y - a.y1) * 3 + x + wave) % 48;
      // Folds 0 to 47 into a rise and a fall: 12 gives 12, 24 gives the crest at 24, and 36 gives
      // 12 again.
      const int fold = ridge < 24 ? ridge : 48 - ridge;
      Colour col = Mix(s.rock, 0xB4B0AA, fold * 256 / 24);
      // White appears only on folds above 20, close to the crest, and there in one of every three
      // diagonal bands.
      if (fold > 20 && ((x + y) / 6) % 3 == 0) col = 0xF2F2F2;
      c.set(x, y, col);
    }
  }
}

void PaintShrine(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.fillRect(a.x1, a.y1, a.x2, a.y2, s.ground);
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  // The shorter side sets the radius, so that the disc stays inside a long, narrow rectangle.
  const int r = std::min(a.x2 - a.x1, a.y2 - a.y1) / 2 - 4;
  c.fillDisc(mx, my, r, 0x9A968C);
  c.fillDisc(mx, my, r - 3, 0xD8D4C8);
  // Both bars end 8 pixels inside the disc's edge. With a radius under 8 their corners are
  // reversed, and fillRect draws nothing.
  c.fillRect(mx - 2, my - r + 8, mx + 2, my + r - 8, 0xE8C050);
  c.fillRect(mx - r + 8, my - 2, mx + r - 8, my + 2, 0xE8C050);
}

void PaintRuins(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.fillRect(a.x1, a.y1, a.x2, a.y2, Shade(s.ground, 230));
  constexpr int kCell = 24;
  for (int y = a.y1 + 6; y + kCell <= a.y2; y += kCell) {
    for (int x = a.x1 + 6; x + kCell <= a.x2; x += kCell) {
      const std::uint32_t h =
          Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), AreaSeed(a));
      // A cell's top and left walls are decided apart, each drawn for three of five remainders,
      // which leaves broken rooms.
      if (h % 5 < 3) c.fillRect(x, y, x + kCell, y + 2, s.rock);
      if ((h >> 4) % 5 < 3) c.fillRect(x, y, x + 2, y + kCell, s.rock);
      c.fillDisc(x + static_cast<int>((h >> 8) % kCell), y + static_cast<int>((h >> 16) % kCell), 1,
                 Shade(s.rock, 180));
    }
  }
}

void PaintCave(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.fillRect(a.x1, a.y1, a.x2, a.y2, s.rock);
  for (int y = a.y1; y <= a.y2; ++y) {
    for (int x = a.x1; x <= a.x2; ++x) {
      // Dividing by 3 gives each 3 by 3 block one value. The seed is fixed, so the speckle follows
      // the map's coordinates and not the area.
      if (Hash(static_cast<std::uint32_t>(x / 3), static_cast<std::uint32_t>(y / 3), 7) % 4 == 0) {
        c.set(x, y, Shade(s.rock, 200));
      }
    }
  }
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  const int r = std::min(a.x2 - a.x1, a.y2 - a.y1) / 3;
  c.fillDisc(mx, my, r + 3, Shade(s.rock, 150));
  c.fillDisc(mx, my, r, 0x0C0C0C);
}

void PaintCamp(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.fillRect(a.x1, a.y1, a.x2, a.y2, s.ground);
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  const std::array<std::pair<int, int>, 4> tents = {{{-30, -22}, {18, -24}, {-34, 14}, {20, 12}}};
  for (const auto& [ox, oy] : tents) {
    // The row's half width is row / 2 around column 7: one pixel at the top, 13 at row 13, which
    // is the darker base.
    for (int row = 0; row < 14; ++row) {
      c.fillRect(mx + ox + 7 - row / 2, my + oy + row, mx + ox + 7 + row / 2, my + oy + row,
                 row == 13 ? 0x806040 : 0xE0D0A0);
    }
  }
  c.fillDisc(mx, my, 5, 0xFF8020);
  c.fillDisc(mx, my, 2, 0xFFE040);
}

void PaintTower(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  c.fillRect(a.x1, a.y1, a.x2, a.y2, s.rock);
  const int mx = (a.x1 + a.x2) / 2;
  const int my = (a.y1 + a.y2) / 2;
  // The discs go from largest to smallest, as each covers the middle of the last.
  const int r = std::min(a.x2 - a.x1, a.y2 - a.y1) / 3;
  c.fillDisc(mx, my, r + 2, 0x505050);
  c.fillDisc(mx, my, r, 0xF0F0F0);
  c.fillDisc(mx, my, r / 2, 0xFFE060);
}

}  // namespace

void PaintArea(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  // With no default case, a compiler can warn when a new kind has no painter here.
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

void PaintGrid(Canvas& c, const LevelStyle& s) {
  const int size = c.size();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // One test for both directions blends a crossing once; separate passes for rows and columns
      // would tint it twice.
      if (x % kGridStep == 0 || y % kGridStep == 0) c.blend(x, y, s.grid, 70);
    }
  }
  for (int y = 0; y < size; y += kGridStep) {
    for (int x = 0; x < size; x += kGridStep) {
      // An alpha below 256 also keeps Canvas::text from adding its shadow.
      c.text(x + 3, y + 3, HexText(x / kPixelsPerTile) + "," + HexText(y / kPixelsPerTile), s.label,
             150);
    }
  }
}

void PaintOutline(Canvas& c, const DemoArea& a, Colour colour) {
  c.fillRect(a.x1, a.y1, a.x2, a.y1 + 1, colour);
  c.fillRect(a.x1, a.y2 - 1, a.x2, a.y2, colour);
  c.fillRect(a.x1, a.y1, a.x1 + 1, a.y2, colour);
  c.fillRect(a.x2 - 1, a.y1, a.x2, a.y2, colour);
}

void PaintName(Canvas& c, const DemoArea& a, const LevelStyle& s) {
  // The name takes kGlyphHeight + 3 pixels above the area; where y1 leaves no room for that, it
  // starts 4 below the bottom edge.
  const int y = a.y1 >= kGlyphHeight + 4 ? a.y1 - kGlyphHeight - 3 : a.y2 + 4;
  c.text(a.x1 + 1, y, a.name, s.name, 256);
}

}  // namespace tolvarn::demo
