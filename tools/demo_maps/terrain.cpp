/*
 * Makes a level's ground and paints it with its roads. HeightField gives a square of heights from
 * 0 to 65535, RaiseAreas lifts the named areas in it, and PaintTerrain and PaintRoads turn it into
 * colours. The areas must be raised before either painter compares heights with the sea, and the
 * roads come after the terrain, which sets every pixel. Style positions of 0..255 become heights
 * by a factor of 257, as 255 * 257 is 65535. The canvas must have the size of the height field.
 */
#include "tools/demo_maps/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/demo_maps/noise_hash.h"

namespace tolvarn::demo {

// Adds up layers of smoothed random grids, each with half the period of the one before. A size of
// 1024 gives periods 256 down to 8 with weights 128 down to 4, 252 in total. The size must be a
// power of two, so that the inner loop, which writes whole periods unchecked, ends exactly at the
// row's end, and at least 32, or totalWeight stays 0 and is divided by.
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
      // This is 3t^2 - 2t^3 with 65536 as one: t = 32768 gives 32768. The curve is flat at both
      // ends, so that no creases show along the grid lines.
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
      // Comes to 65536 at the middle of the left edge and twice that in the top left corner.
      // Sinking starts at 30000, about two thirds of the way out; with an edgeFalloff of 3 that
      // edge point sinks by 35536 * 3 / 8 = 13326.
      const std::int64_t r2 = ((dx * dx + dy * dy) << 16) >> shift;
      std::int64_t sink = std::max<std::int64_t>(0, r2 - 30000) * style.edgeFalloff / 8;
      // The islet is a dome of land that lifts the sunken sea floor around it.
      const std::int64_t ix = x - style.isletX;
      const std::int64_t iy = y - style.isletY;
      const std::int64_t radius = style.isletRadius;
      // False for a radius of 0, which also keeps the division below from a zero divisor.
      if (std::abs(ix) < radius && std::abs(iy) < radius) {
        const std::int64_t ir2 = (ix * ix + iy * iy) * 65536 / (radius * radius);
        sink -= std::max<std::int64_t>(0, 65536 - ir2) * 7 / 16;
      }
      const auto mean = static_cast<std::int64_t>((sum[i] * inverseWeight) >> 32);
      raw[i] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(mean - sink, 0, 65535));
    }
  }

  // Replaces each height by its rank among all pixels, so that a sea level gives about the same
  // share of water whatever the noise was: 110 of 255 floods some 43 percent before areas are
  // raised. Equal heights share the middle of their ranks: of four pixels 5, 5, 9, 9 the first two
  // become 1 * 65535 / 4 = 16383.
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

// The floor lies 2600 above the sea inside an area and drops by 80 a pixel outside it, so it meets
// the sea about 32 pixels out, within the margin. With a sea level of 110 the base is 30870; ten
// pixels out the floor is 30070, and ground at 8000 becomes 30070 + 1000 = 31070. Ground at the
// floor or above stays, so a later area never lowers an earlier one's land.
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
      canvas.set(x, y, c);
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
      // The longer distance sets the steps, so the disc moves at most one pixel at a time and
      // leaves no gap: 910, 2590 to 1200, 2350 takes 290 steps. Two equal points give 0 steps and
      // one disc.
      const int steps = std::max(std::abs(bx - ax), std::abs(by - ay));
      for (int s = 0; s <= steps; ++s) {
        const int cx = ax + (bx - ax) * s / std::max(steps, 1);
        const int cy = ay + (by - ay) * s / std::max(steps, 1);
        for (int dy = -r; dy <= r; ++dy) {
          for (int dx = -r; dx <= r; ++dx) {
            const int x = cx + dx;
            const int y = cy + dy;
            if (dx * dx + dy * dy > r * r || !canvas.contains(x, y)) continue;
            // Tested for each pixel with the same limit PaintTerrain uses for water, so a bridge
            // begins exactly at the shoreline.
            const bool wet = heights[static_cast<std::size_t>(y) * size + x] <= sea;
            canvas.set(x, y, wet ? style.bridge : style.road);
          }
        }
      }
    }
  }
}

}  // namespace tolvarn::demo
