// The pointer readout through pointer input on the shown window: the status line on every
// move, the message box on a left press, nothing for other buttons.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/picture_box.h"
#include "tests/platform_any/driver.h"
#include "tests/viewer/map_folder.h"
#include "viewer/main_window.h"

namespace {

using tolvarn::platform::kAltKey;
using tolvarn::platform::kCtrlKey;
using tolvarn::platform::kLeftButton;
using tolvarn::platform::kMiddleButton;
using tolvarn::platform::kRightButton;
using tolvarn::platform::kShiftKey;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

// Castle is the worked example; Edge is small enough to probe its borders; Past the edge
// lies right of level 1's map, where only a wide viewport reaches.
const std::string kLocations =
    "0,1700,950,1800,1000\r\nCastle\r\n"
    "0,20,20,30,30\r\nEdge\r\n"
    "1,1024,0,1090,20\r\nPast the edge\r\n"
    "-1\r\n";

const std::string kCastleStatus = "[Castle] Teleport coordinates: 1AE, F5, 0 ";
const std::string kCastleMessage = "[Castle]\r\n\r\nAlt+214 Teleport coordinates: 1AE, F5, 0 ";

void Move(const frmMain& form, float x, float y, std::int16_t held = 0, std::int16_t keys = 0) {
  SendPointer(form.Picture1, {Pointer::Move, 0, held, keys, x, y});
}

// A press and release of one button, after a move there as from a user.
void Click(const frmMain& form, std::int16_t button, float x, float y, std::int16_t keys = 0) {
  Move(form, x, y);
  SendPointer(form.Picture1, {Pointer::Press, button, button, keys, x, y});
  SendPointer(form.Picture1, {Pointer::Release, button, 0, keys, x, y});
}

class PointerReadout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    ShowAndActivate(form_);
  }

  MapDirectory folder_{kLocations, ReadoutLevels()};
  frmMain form_;
};

TEST_F(PointerReadout, WorkedExample) {
  form_.hs.setValue(1500);
  form_.vs.setValue(900);
  Move(form_, 223, 80);
  EXPECT_EQ(form_.lbl.caption(), kCastleStatus);

  const BoxWatcher watcher;
  Click(form_, kLeftButton, 223, 80);
  // The press returns only once the box is closed, so the watcher has seen it by now.
  ASSERT_EQ(watcher.seen().size(), 1u);
  const BoxSeen& box = watcher.seen().front();
  EXPECT_EQ(box.title, "Teleport coordinates");
  EXPECT_EQ(box.text, kCastleMessage);
  EXPECT_TRUE(box.information);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.ownerDisabled);
  EXPECT_EQ(form_.lbl.caption(), kCastleStatus);
}

TEST_F(PointerReadout, MovesAlikeWhateverButtonsAreHeld) {
  struct Held {
    const char* what;
    std::int16_t buttons;
    std::int16_t keys;
  };
  const Held cases[] = {{"none", 0, 0},
                        {"left", kLeftButton, 0},
                        {"right", kRightButton, 0},
                        {"middle", kMiddleButton, 0},
                        {"left and right", kLeftButton | kRightButton, 0},
                        {"right, shift ctrl alt", kRightButton, kShiftKey | kCtrlKey | kAltKey}};
  form_.hs.setValue(1500);
  form_.vs.setValue(900);
  for (const Held& held : cases) {
    SCOPED_TRACE(held.what);
    Move(form_, 223, 80, held.buttons, held.keys);
    EXPECT_EQ(form_.lbl.caption(), kCastleStatus);
    Move(form_, 0, 0, held.buttons, held.keys);
    EXPECT_EQ(form_.lbl.caption(), "[Unnamed location] Teleport coordinates: 177, E1, 0 ");
  }
}

TEST_F(PointerReadout, PositionsOutsideTheViewportWhileAButtonIsHeld) {
  const BoxWatcher watcher;
  // Pressed inside, the viewport keeps the pointer while the button is held: below it
  // (over the bar), and left of the window and above the viewport (over the menu bar).
  Move(form_, 5, 5);
  SendPointer(form_.Picture1, {Pointer::Press, kRightButton, kRightButton, 0, 5, 5});
  const int below = form_.Picture1.innerHeight() + 10;
  Move(form_, 5, static_cast<float>(below), kRightButton);
  char expected[96];
  std::snprintf(expected, sizeof(expected), "[Unnamed location] Teleport coordinates: 1, %X, 0 ",
                static_cast<unsigned>(below / 4));
  EXPECT_EQ(form_.lbl.caption(), expected);
  Move(form_, -12, -12, kRightButton);
  EXPECT_EQ(form_.lbl.caption(), "[Unnamed location] Teleport coordinates: -3, -3, 0 ");
  SendPointer(form_.Picture1, {Pointer::Release, kRightButton, 0, 0, -12, -12});
  EXPECT_TRUE(watcher.seen().empty());
}

TEST_F(PointerReadout, OtherButtonsDoNothing) {
  for (const std::int16_t button : {kRightButton, kMiddleButton}) {
    SCOPED_TRACE(button);
    form_.hs.setValue(1500);
    form_.vs.setValue(900);
    Move(form_, 223, 80);
    const std::string before = form_.lbl.caption();
    ASSERT_EQ(before, kCastleStatus);
    // Scrolled under the resting pointer, a press that wrote the label would change it.
    form_.hs.setValue(0);
    form_.vs.setValue(0);

    const BoxWatcher watcher;
    SendPointer(form_.Picture1, {Pointer::Press, button, button, 0, 223, 80});
    SendPointer(form_.Picture1, {Pointer::Release, button, 0, 0, 223, 80});
    EXPECT_TRUE(watcher.seen().empty());
    EXPECT_EQ(form_.lbl.caption(), before);

    // Only the code 1 itself is the left button: codes that merely include it, or that no
    // button gives, show nothing either.
    for (const std::int16_t code :
         {std::int16_t{0}, std::int16_t{2}, std::int16_t{3}, std::int16_t{4}, std::int16_t{-1}}) {
      form_.Picture1_MouseDown(code, 0, 223, 80);
    }
    Pump();
    EXPECT_TRUE(watcher.seen().empty());
    EXPECT_EQ(form_.lbl.caption(), before);
  }
}

TEST_F(PointerReadout, LeftPressWithModifiers) {
  form_.hs.setValue(1500);
  form_.vs.setValue(900);
  for (const std::int16_t keys :
       {kShiftKey, kCtrlKey, kAltKey, static_cast<std::int16_t>(kShiftKey | kCtrlKey | kAltKey)}) {
    SCOPED_TRACE(keys);
    const BoxWatcher watcher;
    Click(form_, kLeftButton, 223, 80, keys);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen().front().text, kCastleMessage);
  }
}

TEST_F(PointerReadout, PressAfterScrollingReportsTheNewPoint) {
  Move(form_, 223, 80);
  const std::string atOrigin = "[Unnamed location] Teleport coordinates: 37, 14, 0 ";
  EXPECT_EQ(form_.lbl.caption(), atOrigin);

  // The pointer rests while the view scrolls under it.
  form_.hs.setValue(1500);
  form_.vs.setValue(900);
  EXPECT_EQ(form_.lbl.caption(), atOrigin);

  const BoxWatcher watcher;
  SendPointer(form_.Picture1, {Pointer::Press, kLeftButton, kLeftButton, 0, 223, 80});
  SendPointer(form_.Picture1, {Pointer::Release, kLeftButton, 0, 0, 223, 80});
  ASSERT_EQ(watcher.seen().size(), 1u);
  EXPECT_EQ(watcher.seen().front().text, kCastleMessage);
  EXPECT_EQ(form_.lbl.caption(), atOrigin);
}

TEST_F(PointerReadout, ViewportPixelIsMapPixel) {
  struct Case {
    float x;
    float y;
    std::string status;
  };
  const std::string unnamed = "[Unnamed location] Teleport coordinates: ";
  const std::string edge = "[Edge] Teleport coordinates: ";
  const Case cases[] = {
      {3, 3, unnamed + "0, 0, 0 "},        {4, 4, unnamed + "1, 1, 0 "},
      {3.75f, 7.5f, unnamed + "0, 1, 0 "},                               // a fraction below a tile
      {3.5f, 7.5f, unnamed + "0, 1, 0 "},  {20, 20, edge + "5, 5, 0 "},  // the top-left corner
      {19.5f, 20, unnamed + "4, 5, 0 "},                                 // half a pixel left
      {30, 25, edge + "7, 6, 0 "},                                       // the right edge
      {30.5f, 25, unnamed + "7, 6, 0 "},                                 // half a pixel right
      {25, 30, edge + "6, 7, 0 "},                                       // the bottom edge
      {25, 30.25f, unnamed + "6, 7, 0 "},                                // a quarter below
      {25, 30.5f, unnamed + "6, 7, 0 "},
  };
  ASSERT_EQ(form_.hs.value(), 0);
  ASSERT_EQ(form_.vs.value(), 0);
  for (const Case& c : cases) {
    if (!PointerCanBeAt(c.x) || !PointerCanBeAt(c.y)) {
      continue;  // no position the window system reports lies there
    }
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    Move(form_, c.x, c.y);
    EXPECT_EQ(form_.lbl.caption(), c.status);
    // What the readout names is what the viewport shows there.
    const int x = static_cast<int>(c.x);
    const int y = static_cast<int>(c.y);
    EXPECT_EQ(form_.Picture1.canvasPixel(x, y), LevelMap(0).pixel(x, y));
  }
}

TEST_F(PointerReadout, BeyondTheMapAndNegativePositions) {
  // An inner width of 1100 pixels, wider than level 1's map.
  ResizeClient(form_, 1100 + 4 + 17, 400);
  ASSERT_EQ(form_.Picture1.innerWidth(), 1100);
  form_.level_Click(1);
  EXPECT_EQ(form_.hs.max(), -76);

  Move(form_, 1024, 10);
  EXPECT_EQ(form_.lbl.caption(), "[Past the edge] Teleport coordinates: 100, 2, 1 ");
  Move(form_, 1091, 10);
  EXPECT_EQ(form_.lbl.caption(), "[Unnamed location] Teleport coordinates: 110, 2, 1 ");

  // The reversed bar at its far end puts the map's left edge 76 pixels in.
  form_.hs.setValue(-76);
  EXPECT_EQ(form_.hs.value(), -76);
  Move(form_, 0, 10);
  EXPECT_EQ(form_.lbl.caption(), "[Unnamed location] Teleport coordinates: -13, 2, 1 ");
  const BoxWatcher watcher;
  // The last inner pixel shows map pixel 1023, the map's last column.
  Click(form_, kLeftButton, 1099, 10);
  ASSERT_EQ(watcher.seen().size(), 1u);
  EXPECT_EQ(watcher.seen().front().text,
            "[Unnamed location]\r\n\r\nAlt+214 Teleport coordinates: FF, 2, 1 ");
}

// At two device pixels to the logical pixel: the readout names the map pixel under the
// pointer, and on screen the two by two device pixels there show it.
TEST(PointerReadoutHighDpi, NamesTheMapPixelUnderThePointer) {
  if (DeviceScale() != 2) {
    GTEST_SKIP() << "run at two device pixels to the logical pixel by the high-DPI run";
  }
  struct Case {
    int x;
    int y;
    std::string status;
  };
  const Case cases[] = {
      {37, 21, "[Pixel 137 71] Teleport coordinates: 22, 11, 1 "},
      {38, 21, "[Unnamed location] Teleport coordinates: 22, 11, 1 "},  // right of it
      {37, 22, "[Unnamed location] Teleport coordinates: 22, 12, 1 "},  // below it
      {200, 200, "[Pixel 300 250] Teleport coordinates: 4B, 3E, 1 "},
  };
  // Single-pixel areas on level 1 name exactly one map pixel each.
  const MapDirectory folder(
      "1,137,71,137,71\r\nPixel 137 71\r\n1,300,250,300,250\r\nPixel 300 250\r\n-1\r\n",
      ReadoutLevels());
  ASSERT_TRUE(folder.ok());
  frmMain form;
  ShowAndActivate(form);
  form.level_Click(1);
  form.hs.setValue(100);
  form.vs.setValue(50);
  const std::vector<std::uint32_t> shown = ShownInner(form.Picture1);
  const int width = form.Picture1.innerWidth() * 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Move(form, static_cast<float>(c.x), static_cast<float>(c.y));
    EXPECT_EQ(form.lbl.caption(), c.status);
    const std::uint32_t expected = LevelMap(1).pixel(100 + c.x, 50 + c.y);
    for (const int dy : {0, 1}) {
      for (const int dx : {0, 1}) {
        EXPECT_EQ(shown[static_cast<std::size_t>((c.y * 2 + dy) * width + c.x * 2 + dx)], expected);
      }
    }
  }
}

}  // namespace
