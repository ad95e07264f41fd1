#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tolvarn::demo {

// A colour as 0xRRGGBB.
using Colour = std::uint32_t;

inline int Red(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int Green(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int Blue(Colour c) { return static_cast<int>(c & 0xFF); }

inline Colour Rgb(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<Colour>(std::clamp(v, 0, 255)); };
  return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

// t runs from 0 (a) to 256 (b).
inline Colour Mix(Colour a, Colour b, int t) {
  return Rgb(Red(a) + (Red(b) - Red(a)) * t / 256, Green(a) + (Green(b) - Green(a)) * t / 256,
             Blue(a) + (Blue(b) - Blue(a)) * t / 256);
}

inline Colour Shade(Colour c, int factor256) {
  return Rgb(Red(c) * factor256 / 256, Green(c) * factor256 / 256, Blue(c) * factor256 / 256);
}

// A colour ramp over heights 0 to 65535, given by stops at heights 0 to 255.
struct Stop {
  int at;
  Colour colour;
};

Colour RampColour(const std::vector<Stop>& stops, int height);

}  // namespace tolvarn::demo
