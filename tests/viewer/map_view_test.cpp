// Level selection and the map view: the Level menu, loading a level's picture, the scroll
// ranges and the repaint, driven through the menu and the bars as the user drives them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/fatal_error.h"
#include "platform/internal/staged_rows.h"
#include "tests/platform_any/driver.h"
#include "tests/viewer/canvas_check.h"
#include "tests/viewer/checked_levels.h"
#include "tests/viewer/map_folder.h"
#include "viewer/main_window.h"

namespace {

using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

const char kInitialStatus[] = "(Unnamed area) 0, 0, 0 ";

// Level 0 is smaller than the 4096 pixels the view assumes, so the view can be scrolled
// past its edges; the other levels are their full 1024 pixels.
const MapPattern kLevel0{1200, 1400, 0x000000};

MapPattern MapOf(int level) { return level == 0 ? kLevel0 : LevelMap(level); }

std::vector<MapPattern> AllLevels() {
  std::vector<MapPattern> levels;
  for (int level = 0; level < 6; ++level) {
    levels.push_back(MapOf(level));
  }
  return levels;
}

// The twips that give a viewport of the given inner size (2-pixel border each side).
float ViewportTwips(int innerPixels) { return static_cast<float>((innerPixels + 4) * 15); }

class MapView : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }

  MapDirectory folder_{"", AllLevels()};
};

TEST_F(MapView, LevelChoiceLoadsTheLevelFromItsCorner) {
  for (int level = 0; level < 6; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    frmMain form;
    form.Form_Load();
    // Come from another level, scrolled away from the corner.
    ClickMenuItem(form, form.level, static_cast<std::int16_t>((level + 3) % 6));
    form.hs.setValue(40);
    form.vs.setValue(30);

    ClickMenuItem(form, form.level, static_cast<std::int16_t>(level));
    EXPECT_EQ(CheckedLevels(form), std::vector<int>{level});
    EXPECT_EQ(form.mapExtent(), level == 0 ? 4096 : 1024);
    // The design viewport: 741 by 493 inner pixels.
    EXPECT_EQ(form.hs.max(), level == 0 ? 3355 : 283);
    EXPECT_EQ(form.vs.max(), level == 0 ? 3603 : 531);
    EXPECT_EQ(form.hs.value(), 0);
    EXPECT_EQ(form.vs.value(), 0);
    EXPECT_EQ(form.hs.min(), 0);
    EXPECT_EQ(form.vs.min(), 0);
    EXPECT_EQ(form.stor.picture().width(), MapOf(level).width);
    EXPECT_EQ(form.stor.picture().height(), MapOf(level).height);
    EXPECT_EQ(FirstMapMismatch(form.Picture1, MapOf(level), 0, 0), "");
    EXPECT_EQ(form.lbl.caption(), kInitialStatus);
  }
}

TEST_F(MapView, ChoosingTheShownLevelReadsItsFileAgain) {
  frmMain form;
  ShowAndActivate(form);
  SendPointer(form.Picture1, {Pointer::Move, 0, 0, 0, 8, 12});
  const std::string status = form.lbl.caption();
  EXPECT_EQ(status, "[Unnamed location] Teleport coordinates: 2, 3, 0 ");
  form.hs.setValue(100);
  form.vs.setValue(50);

  const MapPattern replaced{1100, 800, 0x5A5A5A};
  ASSERT_TRUE(WriteMapFile(folder_.file("lev0.bmp"), replaced));
  ClickMenuItem(form, form.level, 0);

  EXPECT_EQ(CheckedLevels(form), std::vector<int>{0});
  EXPECT_EQ(form.hs.value(), 0);
  EXPECT_EQ(form.vs.value(), 0);
  EXPECT_EQ(form.stor.picture().width(), replaced.width);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, replaced, 0, 0), "");
  EXPECT_EQ(form.lbl.caption(), status);
}

TEST_F(MapView, FailedLevelChoiceHasMovedLevelAndCheckMark) {
  ASSERT_TRUE(RemoveFile(folder_.file("lev3.bmp")));
  frmMain form;
  form.Form_Load();
  // Called directly, the failure reaches the caller; through the menu it ends the program
  // (the start-up test runs that in the real program).
  try {
    form.level_Click(3);
    ADD_FAILURE() << "choosing a level without its picture returned";
  } catch (const tolvarn::FatalError& error) {
    EXPECT_EQ(error.kind(), tolvarn::ErrorKind::FileNotFound);
    EXPECT_NE(std::string(error.what()).find("lev3.bmp"), std::string::npos) << error.what();
  }
  EXPECT_EQ(CheckedLevels(form), std::vector<int>{3});
  EXPECT_EQ(form.mapExtent(), 1024);
}

TEST_F(MapView, UserAndProgramScrollingRepaint) {
  frmMain form;
  ShowAndActivate(form);
  const auto showsPositions = [&] {
    return FirstMapMismatch(form.Picture1, kLevel0, form.hs.value(), form.vs.value());
  };

  // An arrow click: one step right.
  ClickBar(form.hs, ScrollPart::ArrowForward);
  EXPECT_GT(form.hs.value(), 0);
  EXPECT_LT(form.hs.value(), 100);
  EXPECT_EQ(showsPositions(), "");

  // A key press on the bar: one step down.
  PressKey(form.vs, Key::Down);
  EXPECT_GT(form.vs.value(), 0);
  EXPECT_EQ(showsPositions(), "");

  // A click beside the thumb: a page further.
  const std::int16_t beforePage = form.vs.value();
  ClickBar(form.vs, ScrollPart::PageForward);
  EXPECT_GT(form.vs.value(), beforePage);
  EXPECT_EQ(showsPositions(), "");

  // Positions written by the program, within the picture.
  form.hs.setValue(321);
  form.vs.setValue(234);
  EXPECT_EQ(form.hs.value(), 321);
  EXPECT_EQ(form.vs.value(), 234);
  EXPECT_EQ(showsPositions(), "");
}

TEST_F(MapView, WheelOverTheMapScrollsAndRepaints) {
  frmMain form;
  ShowAndActivate(form);
  SendPointer(form.Picture1, {Pointer::Move, 0, 0, 0, 40, 30});
  const std::string status = form.lbl.caption();

  // A notch down: three arrow steps of vs, and the view follows.
  TurnWheel(form.Picture1, 120, 0, false);
  EXPECT_EQ(form.vs.value(), 48);
  EXPECT_EQ(form.hs.value(), 0);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 0, 48), "");
  // With Shift, hs.
  TurnWheel(form.Picture1, 120, 0, true);
  EXPECT_EQ(form.hs.value(), 48);
  EXPECT_EQ(form.vs.value(), 48);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 48, 48), "");
  // The status line waits for the next pointer move.
  EXPECT_EQ(form.lbl.caption(), status);
}

// Not repainted during the drag, since the bar notifies at its end only.
TEST_F(MapView, ThumbDragRepaintsAtRelease) {
  frmMain form;
  ShowAndActivate(form);
  DragThumb(form.hs, 40);
  // 40 pixels of thumb travel over a range of thousands moves the view by far more than
  // 40 map pixels, but stays within the 1200-pixel picture.
  EXPECT_GT(form.hs.value(), 40);
  EXPECT_LE(form.hs.value() + form.Picture1.innerWidth(), kLevel0.width);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, form.hs.value(), 0), "");
}

TEST_F(MapView, UncoveredViewportKeepsWhatItShowed) {
  frmMain form;
  form.Form_Load();
  const int width = form.Picture1.innerWidth();
  const int height = form.Picture1.innerHeight();

  // The picture ends 500 pixels into the view: the rest keeps the corner view drawn first.
  form.hs.setValue(700);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 700, 0, 0, 0, 500, height), "");
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 0, 0, 500, 0, width, height), "");

  // Downwards past the bottom edge: the rows below the picture keep the view above.
  form.vs.setValue(1100);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 700, 1100, 0, 0, 500, 300), "");
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 700, 0, 0, 300, 500, height), "");
  EXPECT_EQ(FirstMapMismatch(form.Picture1, kLevel0, 0, 0, 500, 0, width, height), "");
}

TEST_F(MapView, ViewportLargerThanTheMapGivesNegativeMaxima) {
  frmMain form;
  form.Form_Load();
  form.Picture1.setWidth(ViewportTwips(1100));
  form.Picture1.setHeight(ViewportTwips(1100));
  ASSERT_EQ(form.Picture1.innerWidth(), 1100);
  ASSERT_EQ(form.Picture1.innerHeight(), 1100);

  ClickMenuItem(form, form.level, 2);
  EXPECT_EQ(form.hs.max(), -76);
  EXPECT_EQ(form.vs.max(), -76);
  EXPECT_EQ(form.hs.value(), 0);
  EXPECT_EQ(form.vs.value(), 0);
  const MapPattern map = LevelMap(2);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, map, 0, 0, 0, 0, 1024, 1024), "");

  // The map drawn 76 pixels lower; the strip above it keeps the rows drawn there before.
  form.vs.setValue(-76);
  EXPECT_EQ(form.vs.value(), -76);
  EXPECT_EQ(form.vs.max(), -76);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, map, 0, -76, 0, 76, 1024, 1100), "");
  EXPECT_EQ(FirstMapMismatch(form.Picture1, map, 0, 0, 0, 0, 1024, 76), "");

  // The same across: the map moves right, the strip at its left keeps its columns.
  form.hs.setValue(-76);
  EXPECT_EQ(form.hs.value(), -76);
  EXPECT_EQ(FirstMapMismatch(form.Picture1, map, -76, -76, 76, 76, 1100, 1100), "");
  EXPECT_EQ(FirstMapMismatch(form.Picture1, map, 0, -76, 0, 76, 76, 1100), "");
}

// A level's picture is decoded in stages: rows that no view needed yet show decoded once a
// view moves to them. Hidden, no frame goes out, so only the rows of the first view are
// decoded when the view moves; shown, the rest is decoded after the first frame.
TEST_F(MapView, RowsNoViewNeededYetShowDecoded) {
  struct Move {
    const char* name;
    int x;
    int y;
  };
  for (const bool shown : {false, true}) {
    for (const Move move : {Move{"to the bottom", 0, 531}, Move{"to the middle, right", 283, 260},
                            Move{"just past the first view", 0, 3}}) {
      SCOPED_TRACE(std::string(shown ? "shown, " : "hidden, ") + move.name);
      frmMain form;
      if (shown) {
        ShowAndActivate(form);
      } else {
        form.Form_Load();
      }
      // Level 2 goes into the memory that level 0 leaves, whose rows still hold level 0's
      // pixels where level 2's are not decoded.
      ClickMenuItem(form, form.level, 2);
      if (shown) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (tolvarn::platform::RowsWait() && std::chrono::steady_clock::now() < end) {
          Pump();
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(tolvarn::platform::RowsWait()) << "the rest was not decoded after the frame";
      } else {
        EXPECT_TRUE(tolvarn::platform::RowsWait());
      }
      form.hs.setValue(static_cast<std::int16_t>(move.x));
      form.vs.setValue(static_cast<std::int16_t>(move.y));
      EXPECT_EQ(FirstMapMismatch(form.Picture1, MapOf(2), move.x, move.y), "");
    }
  }
}

TEST_F(MapView, ScrollMaximumOutsideSixteenBitsIsFatal) {
  frmMain form;
  form.Form_Load();
  // 1024 - 40000 = -38976 does not fit a signed 16-bit maximum; wrapped, it would be 26560.
  form.Picture1.setWidth(ViewportTwips(40000));
  form.Picture1.setHeight(ViewportTwips(100));
  if (form.Picture1.innerWidth() != 40000) {
    GTEST_SKIP() << "the native viewport is at most " << form.Picture1.innerWidth()
                 << " pixels wide here: no scroll maximum beyond 16 bits can be asked for";
  }
  try {
    form.level_Click(1);
    ADD_FAILURE() << "a maximum of -38976 was accepted";
  } catch (const tolvarn::FatalError& error) {
    EXPECT_EQ(error.kind(), tolvarn::ErrorKind::Overflow);
    EXPECT_EQ(std::string(error.what()).rfind("Overflow: ", 0), 0u) << error.what();
    EXPECT_NE(std::string(error.what()).find("-38976"), std::string::npos) << error.what();
  }
  EXPECT_EQ(form.hs.max(), 3355);
}

}  // namespace
