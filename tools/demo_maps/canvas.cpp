/*
 * Draws text from the tiny font's glyph bitmaps, blending one pixel for each set bit.
 */
#include "tools/demo_maps/canvas.h"

#include "tools/demo_maps/tiny_font.h"

namespace tolvarn::demo {

void Canvas::text(int x, int y, std::string_view text, Colour c, int alpha256) {
  for (char ch : text) {
    const auto rows = Glyph(ch);
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        // The leftmost column is the highest of the row's kGlyphWidth bits.
        if ((rows[gy] >> (kGlyphWidth - 1 - gx)) & 1) {
          if (alpha256 == 256) set(x + gx + 1, y + gy + 1, 0x101010);
          blend(x + gx, y + gy, c, alpha256);
        }
      }
    }
    x += kGlyphAdvance;
  }
}

}  // namespace tolvarn::demo
