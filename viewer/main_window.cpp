// The main window: its controls, menus and initial settings, the wiring of every
// notification to its handler, and the start-up sequence.

#include "viewer/main_window.h"

#include <iterator>
#include <string_view>

#include "catalogue/game_facts.h"
#include "catalogue/location_loader.h"

namespace tolvarn::viewer {

namespace {

constexpr std::string_view kCaption =
    "Tolvarn teleport location tool (2008, Tolvarn map tools, example.org/tolvarn)";

// Client area at start-up, in twips: 761 by 529 pixels.
constexpr float kClientWidth = 11415.0f;
constexpr float kClientHeight = 7935.0f;

}  // namespace

frmMain::frmMain()
    : Form(kCaption, kClientWidth, kClientHeight),
      vs(*this, platform::Orientation::Vertical),
      hs(*this, platform::Orientation::Horizontal),
      stor(*this, platform::PictureBox::Kind::Holder),
      Picture1(*this, platform::PictureBox::Kind::Viewport),
      lbl(*this),
      mnufile(*this, "&File"),
      mnuLevel(*this, "&Level"),
      level(mnuLevel, {std::begin(kLevelCaptions), std::end(kLevelCaptions)}) {
  // The design places neighbouring controls one pixel over each other; the first layout
  // puts them edge to edge.
  vs.move(11160, 0, 255, 7455);
  hs.move(0, 7440, 11175, 255);
  stor.move(960, 6000, 135, 135);
  Picture1.move(0, 0, 11175, 7455);
  lbl.move(0, 7680, 11415, 255);

  lbl.setCaption("(Unnamed area) 0, 0, 0 ");
  level.setChecked(0, true);

  // The status line and the hidden holder take no focus.
  setTabOrder({&Picture1, &hs, &vs});

  onLoad([this] { Form_Load(); });
  onResize([this] { Form_Resize(); });
  hs.onChange([this] { hs_Change(); });
  vs.onChange([this] { vs_Change(); });
  level.onClick([this](std::int16_t index) { level_Click(index); });
  Picture1.onMouseMove([this](std::int16_t button, std::int16_t shift, float x, float y) {
    Picture1_MouseMove(button, shift, x, y);
  });
  Picture1.onMouseDown([this](std::int16_t button, std::int16_t shift, float x, float y) {
    Picture1_MouseDown(button, shift, x, y);
  });
  // The wheel over the map scrolls as the bars' arrows do; it is no notification of
  // the window's own.
  Picture1.scrollWithWheel(hs, vs);
}

void frmMain::Form_Load() {
  LoadLocations(locationTable);
  curLevel = 0;
  tileScale = kPixelsPerTile;
  LoadLevel();
}

}  // namespace tolvarn::viewer
