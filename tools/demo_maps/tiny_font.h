#pragma once

#include <array>
#include <cstdint>

namespace tolvarn::demo {

// A 5x7 bitmap font of the upper-case letters, the digits and a few marks, enough to
// label a map. Each glyph is seven rows, the leftmost pixel in bit 4.
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = 6;

// The rows of the glyph for c; lower-case letters are drawn as upper case, anything the
// font lacks as a blank.
std::array<std::uint8_t, kGlyphHeight> Glyph(char c);

}  // namespace tolvarn::demo
