// The main window's design and start-up: controls, menus, captions, initial texts, the
// state that the load notification leaves before the window is shown, and the first show.

#include "viewer/main_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform_any/driver.h"
#include "tests/viewer/canvas_check.h"
#include "tests/viewer/checked_levels.h"
#include "tests/viewer/map_folder.h"

namespace {

using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

const char kCaption[] =
    "Tolvarn teleport location tool (2008, Tolvarn map tools, example.org/tolvarn)";
const char kInitialStatus[] = "(Unnamed area) 0, 0, 0 ";

// Level 0 smaller than the 4096 pixels that the view assumes: nothing may depend on it.
const MapPattern kLevel0{1200, 900, 0x000000};

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }

  MapDirectory folder_{"0, 0, 0, 99, 99\r\nCorner\r\n-1\r\n", {kLevel0}};
};

TEST_F(MainWindow, DesignPlacesTheControlsInTwips) {
  frmMain form;
  EXPECT_EQ(form.caption(), kCaption);
  struct Placement {
    const char* name;
    const tolvarn::platform::Control& control;
    float left, top, width, height;
  };
  const Placement design[] = {
      {"vs", form.vs, 11160, 0, 255, 7455},     {"hs", form.hs, 0, 7440, 11175, 255},
      {"stor", form.stor, 960, 6000, 135, 135}, {"Picture1", form.Picture1, 0, 0, 11175, 7455},
      {"lbl", form.lbl, 0, 7680, 11415, 255},
  };
  for (const Placement& p : design) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.control.left(), p.left);
    EXPECT_EQ(p.control.top(), p.top);
    EXPECT_EQ(p.control.width(), p.width);
    EXPECT_EQ(p.control.height(), p.height);
  }
  EXPECT_EQ(form.Picture1.innerWidth(), 741);
  EXPECT_EQ(form.Picture1.innerHeight(), 493);
  EXPECT_EQ(form.hs.min(), 0);
  EXPECT_EQ(form.vs.min(), 0);
  EXPECT_EQ(form.lbl.caption(), kInitialStatus);
  EXPECT_FALSE(IsShown(form));
}

TEST_F(MainWindow, MenusHoldTheLevelItems) {
  frmMain form;
  EXPECT_EQ(form.level.count(), 6);
  EXPECT_EQ(CheckedLevels(form), std::vector<int>{0});
  for (std::int16_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ShowsCheckMark(form.level, i), i == 0) << i;
  }
}

TEST_F(MainWindow, LoadPreparesLevelZeroBeforeTheWindowIsShown) {
  frmMain form;
  form.Form_Load();
  EXPECT_FALSE(IsShown(form));
  EXPECT_EQ(CheckedLevels(form), std::vector<int>{0});
  EXPECT_EQ(form.lbl.caption(), kInitialStatus);
  EXPECT_EQ(form.caption(), kCaption);
  EXPECT_EQ(form.mapExtent(), 4096);
  EXPECT_EQ(form.hs.value(), 0);
  EXPECT_EQ(form.vs.value(), 0);
  EXPECT_EQ(form.hs.max(), 3355);
  EXPECT_EQ(form.vs.max(), 3603);
  EXPECT_EQ(form.hs.min(), 0);
  EXPECT_EQ(form.vs.min(), 0);
  EXPECT_EQ(form.stor.picture().width(), kLevel0.width);
  EXPECT_EQ(form.stor.picture().height(), kLevel0.height);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 0, 0), "");
}

TEST_F(MainWindow, ShowLoadsThenLaysOutAndShowsTheMap) {
  frmMain form;
  ShowAndActivate(form);
  EXPECT_EQ(CheckedLevels(form), std::vector<int>{0});
  EXPECT_EQ(form.lbl.caption(), kInitialStatus);
  EXPECT_EQ(form.stor.picture().width(), kLevel0.width);
  EXPECT_EQ(form.hs.value(), 0);
  EXPECT_EQ(form.vs.value(), 0);
  // The first size notification laid the window out edge to edge: the ranges follow the
  // new viewport, no longer the design's.
  EXPECT_EQ(form.hs.max(), 4096 - form.Picture1.innerWidth());
  EXPECT_EQ(form.vs.max(), 4096 - form.Picture1.innerHeight());
  EXPECT_EQ(form.hs.top(), form.Picture1.height());
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 0, 0), "");

  // What the viewport puts on the screen, not only its canvas: the map's top-left corner
  // just inside the border.
  const std::vector<std::uint32_t> shown = ShownInner(form.Picture1);
  const int scale = DeviceScale();
  const int width = form.Picture1.innerWidth();
  struct Point {
    int x;
    int y;
  };
  for (const Point p : {Point{0, 0}, Point{17, 5}, Point{300, 200},
                        Point{width - 1, form.Picture1.innerHeight() - 1}}) {
    EXPECT_EQ(shown[static_cast<std::size_t>(p.y * scale * width * scale + p.x * scale)],
              kLevel0.pixel(p.x, p.y))
        << p.x << ", " << p.y;
  }
}

TEST_F(MainWindow, TabMovesFromViewportToBars) {
  frmMain form;
  ShowAndActivate(form);
  EXPECT_TRUE(HasFocus(form.Picture1));
  PressTab(false);
  EXPECT_TRUE(HasFocus(form.hs));
  PressTab(false);
  EXPECT_TRUE(HasFocus(form.vs));
  PressTab(false);
  EXPECT_TRUE(HasFocus(form.Picture1));
}

TEST_F(MainWindow, EmptyLocationListGivesAWorkingWindow) {
  ASSERT_TRUE(WriteFile(folder_.file("location.txt"), ""));
  frmMain form;
  ShowAndActivate(form);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 0, 0), "");
  // Where the other fixture names "Corner", nothing is named now.
  const struct {
    float x;
    float y;
    const char* status;
  } moves[] = {
      {10, 20, "[Unnamed location] Teleport coordinates: 2, 5, 0 "},
      {0, 0, "[Unnamed location] Teleport coordinates: 0, 0, 0 "},
      {500, 300, "[Unnamed location] Teleport coordinates: 7D, 4B, 0 "},
      {500.5f, 300, "[Unnamed location] Teleport coordinates: 7D, 4B, 0 "},
  };
  for (const auto& move : moves) {
    if (!PointerCanBeAt(move.x)) {
      continue;  // no position the window system reports lies there
    }
    SendPointer(form.Picture1, {Pointer::Move, 0, 0, 0, move.x, move.y});
    EXPECT_EQ(form.lbl.caption(), move.status);
  }
}

}  // namespace
