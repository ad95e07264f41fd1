// Pointer readout: names the area under the pointer and its teleport coordinates, in the
// status line on every move and in a message box on a left press.

#include "catalogue/area_lookup.h"
#include "catalogue/readout_text.h"
#include "platform/message_box.h"
#include "viewer/main_window.h"

namespace tolvarn::viewer {

namespace {

struct MapPoint {
  float mapX;
  float mapY;
};

// Viewport pixel (x, y) shows map pixel (position + x, position + y); one float sum each,
// neither rounded nor clamped.
MapPoint MapPointAt(const platform::ScrollBar& hs, const platform::ScrollBar& vs, float x,
                    float y) {
  return {static_cast<float>(hs.value()) + x, static_cast<float>(vs.value()) + y};
}

}  // namespace

void frmMain::Picture1_MouseMove(std::int16_t /*button*/, std::int16_t /*shift*/, float x,
                                 float y) {
  const auto [mapX, mapY] = MapPointAt(hs, vs, x, y);
  const auto name = FindAreaName(locationTable, curLevel, mapX, mapY);
  const auto tileX = MapToTile(mapX, tileScale);
  const auto tileY = MapToTile(mapY, tileScale);
  lbl.setCaption(BuildStatusText(name, tileX, tileY, curLevel));
}

void frmMain::Picture1_MouseDown(std::int16_t button, std::int16_t /*shift*/, float x, float y) {
  const auto [mapX, mapY] = MapPointAt(hs, vs, x, y);
  // The name is looked up before the button is tested, so a lookup that fails ends the
  // program on a press of any button, not of the left one alone.
  const auto name = FindAreaName(locationTable, curLevel, mapX, mapY);
  if (button != platform::kLeftButton) {
    return;
  }
  const auto tileX = MapToTile(mapX, tileScale);
  const auto tileY = MapToTile(mapY, tileScale);
  platform::ShowInformation(*this, BuildMessageText(name, tileX, tileY, curLevel), kMessageTitle);
}

}  // namespace tolvarn::viewer
