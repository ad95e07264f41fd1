// Level selection and the map view: switching levels, loading a level's picture, the
// scroll ranges and the repaint.

#include <string>

#include "catalogue/fatal_error.h"
#include "catalogue/game_facts.h"
#include "viewer/main_window.h"

namespace tolvarn::viewer {

namespace {

// A scroll maximum is a signed 16-bit value; one that does not fit ends the program
// rather than wrapping round to a range that points elsewhere on the map.
std::int16_t ScrollMaximum(const char* bar, int extent, int innerSize) {
  const int difference = extent - innerSize;
  if (difference < INT16_MIN || difference > INT16_MAX) {
    throw FatalError(ErrorKind::Overflow,
                     std::string("maximum of ") + bar + ": " + std::to_string(extent) + " - " +
                         std::to_string(innerSize) + " = " + std::to_string(difference) +
                         " is outside -32768 to 32767");
  }
  return static_cast<std::int16_t>(difference);
}

// The whole picture, its top-left corner at minus the scroll positions, over what the
// viewport shows; the viewport clips it.
void PaintView(platform::PictureBox& viewport, const platform::PictureBox& holder,
               const platform::ScrollBar& horizontal, const platform::ScrollBar& vertical) {
  const platform::Picture& picture = holder.picture();
  const float x = horizontal.value();
  const float y = vertical.value();
  viewport.paintPicture(picture, -x, -y);
}

}  // namespace

void frmMain::level_Click(std::int16_t index) {
  curLevel = index;
  for (std::int16_t i = 0; i < kLevelCount; ++i) {
    level.setChecked(i, i == index);
  }
  LoadLevel();
}

void frmMain::prefetchFirstLevel() { platform::Picture::prefetch(LevelFileName(0)); }

void frmMain::LoadLevel() {
  const std::string fileName = LevelFileName(curLevel);
  // The old picture goes first, so that two level-0 maps are never held at once.
  stor.setPicture(platform::Picture());
  stor.setPicture(platform::Picture::load(fileName));
  setScrollMaxima();
  hs.setValue(0);
  vs.setValue(0);
  // A write raises the change notification only when the value moves; positions that were
  // already 0 would leave the old level on screen, so the new one is painted here.
  hs_Change();
}

void frmMain::hs_Change() { PaintView(Picture1, stor, hs, vs); }

void frmMain::vs_Change() { PaintView(Picture1, stor, hs, vs); }

std::int16_t frmMain::mapExtent() const { return MapExtent(curLevel); }

void frmMain::setScrollMaxima() {
  hs.setMax(ScrollMaximum("hs", mapExtent(), Picture1.innerWidth()));
  vs.setMax(ScrollMaximum("vs", mapExtent(), Picture1.innerHeight()));
}

}  // namespace tolvarn::viewer
