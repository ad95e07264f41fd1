#pragma once

#include "tools/demo_maps/canvas.h"
#include "tools/demo_maps/demo_world.h"

namespace tolvarn::demo {

// The area's picture inside its rectangle: houses for a town, trees for a forest, ...
void PaintArea(Canvas& c, const DemoArea& a, const LevelStyle& s);

// A faint line every 256 pixels, each crossing labelled with its tile coordinates in the
// form the status line uses.
void PaintGrid(Canvas& c, const LevelStyle& s);

// The area's edge, two pixels wide, inside its rectangle.
void PaintOutline(Canvas& c, const DemoArea& a, Colour colour);

// The area's name above it, or below it at the top of the map.
void PaintName(Canvas& c, const DemoArea& a, const LevelStyle& s);

}  // namespace tolvarn::demo
