// The window layout through real resizes of the shown window: the controls tile the
// client area, the scroll ranges follow the viewport, positions are pulled into range,
// and a minimised window is left alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/picture.h"
#include "tests/platform_any/driver.h"
#include "tests/viewer/map_folder.h"
#include "viewer/main_window.h"

namespace {

using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

constexpr int kBar = 17;    // the bars' and the status line's design thickness, pixels
constexpr int kBorder = 4;  // the viewport's border, both sides together

// A control's place in the client area, in pixels, edges included.
struct Rect {
  int left;
  int top;
  int width;
  int height;

  int right() const { return left + width - 1; }
  int bottom() const { return top + height - 1; }
  bool intersects(const Rect& other) const {
    return width > 0 && height > 0 && other.width > 0 && other.height > 0 &&
           left <= other.right() && other.left <= right() && top <= other.bottom() &&
           other.top <= bottom();
  }
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << "(" << rect.left << ", " << rect.top << ") " << rect.width << " by " << rect.height;
}

Rect Geometry(const tolvarn::platform::Control& control) {
  const PixelRect place = PlaceOf(control);
  return {place.left, place.top, place.width, place.height};
}

class WindowLayout : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }

  // Shows the form at a client area of the given size.
  static void showAt(frmMain& form, int width, int height) {
    ShowAndActivate(form);
    if (ClientWidth(form) != width || ClientHeight(form) != height) {
      ResizeClient(form, width, height);
    }
    ASSERT_EQ(ClientWidth(form), width);
    ASSERT_EQ(ClientHeight(form), height);
  }

  MapDirectory folder_{"-1\r\n", ReadoutLevels()};
};

TEST_F(WindowLayout, TilesTheClientArea) {
  struct Client {
    const char* what;
    int width;
    int height;
  };
  const Client clients[] = {{"start-up", 761, 529}, {"design viewport", 745 + kBar, 497 + 2 * kBar},
                            {"small", 420, 300},    {"wide", 1300, 420},
                            {"tall", 500, 1000},    {"odd", 833, 611}};
  for (const Client& client : clients) {
    SCOPED_TRACE(client.what);
    frmMain form;
    showAt(form, client.width, client.height);

    const Rect viewport = Geometry(form.Picture1);
    const Rect vertical = Geometry(form.vs);
    const Rect horizontal = Geometry(form.hs);
    const Rect status = Geometry(form.lbl);
    EXPECT_EQ(viewport, (Rect{0, 0, client.width - kBar, client.height - 2 * kBar}));
    // Edge to edge: each control starts on the pixel after its neighbour ends.
    EXPECT_EQ(vertical, (Rect{viewport.right() + 1, 0, kBar, viewport.height}));
    EXPECT_EQ(horizontal, (Rect{0, viewport.bottom() + 1, viewport.width, kBar}));
    EXPECT_EQ(status, (Rect{0, horizontal.bottom() + 1, client.width, kBar}));
    EXPECT_EQ(status.bottom(), client.height - 1);
    EXPECT_EQ(vertical.right(), client.width - 1);

    const std::array<Rect, 4> controls{viewport, vertical, horizontal, status};
    const Rect corner{vertical.left, horizontal.top, vertical.width, horizontal.height};
    for (std::size_t i = 0; i < controls.size(); ++i) {
      EXPECT_FALSE(controls[i].intersects(corner)) << controls[i];
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        EXPECT_FALSE(controls[i].intersects(controls[j])) << controls[i] << ", " << controls[j];
      }
    }
    // The controls and the corner together cover the client area.
    int covered = corner.width * corner.height;
    for (const Rect& rect : controls) {
      covered += rect.width * rect.height;
    }
    EXPECT_EQ(covered, client.width * client.height);

    // Level 0's ranges follow the viewport's new inner size.
    EXPECT_EQ(form.hs.max(), 4096 - (viewport.width - kBorder));
    EXPECT_EQ(form.vs.max(), 4096 - (viewport.height - kBorder));
  }
}

TEST_F(WindowLayout, LengthsAsTheyReadBack) {
  struct Case {
    const char* what;
    int clientWidth;
    int clientHeight;
    float outerWidth;
    float outerHeight;
    float viewportWidth;
    float viewportHeight;
    float statusWidth;
    float statusTop;
  };
  // The outer size is the client's pixels times 15 plus the allowance, so 12000 by 9000
  // twips cannot occur; 12005 by 8995 is the nearest window.
  const Case cases[] = {
      {"start-up", 761, 529, 11540, 8635, 11160, 7425, 11415, 7680},
      {"nearest 12000 by 9000", 792, 553, 12005, 8995, 11625, 7785, 11880, 8040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmMain form;
    showAt(form, c.clientWidth, c.clientHeight);
    EXPECT_EQ(form.width(), c.outerWidth);
    EXPECT_EQ(form.height(), c.outerHeight);
    EXPECT_EQ(form.Picture1.left(), 0.0f);
    EXPECT_EQ(form.Picture1.top(), 0.0f);
    EXPECT_EQ(form.Picture1.width(), c.viewportWidth);
    EXPECT_EQ(form.Picture1.height(), c.viewportHeight);
    EXPECT_EQ(form.hs.width(), c.viewportWidth);
    EXPECT_EQ(form.hs.top(), c.viewportHeight);
    EXPECT_EQ(form.vs.left(), c.viewportWidth);
    EXPECT_EQ(form.vs.height(), c.viewportHeight);
    EXPECT_EQ(form.lbl.width(), c.statusWidth);
    EXPECT_EQ(form.lbl.top(), c.statusTop);
  }
}

TEST_F(WindowLayout, TinyWindowGivesEmptyControls) {
  frmMain form;
  ShowAndActivate(form);
  form.level_Click(1);
  // Asks for a viewport of -105 by -135 twips, as far as the window system lets the window
  // shrink (Windows keeps a window some pixels wide).
  ResizeClient(form, 10, 25);
  const int width = ClientWidth(form);
  const int height = ClientHeight(form);
  ASSERT_TRUE(width <= kBar || height <= 2 * kBar)
      << "the window did not get small enough to ask for a negative length: " << width << " by "
      << height;
  const float viewportWidth = static_cast<float>(std::max(0, width - kBar)) * 15.0f;
  const float viewportHeight = static_cast<float>(std::max(0, height - 2 * kBar)) * 15.0f;
  EXPECT_EQ(form.Picture1.width(), viewportWidth);
  EXPECT_EQ(form.Picture1.height(), viewportHeight);
  EXPECT_EQ(form.hs.width(), viewportWidth);
  EXPECT_EQ(form.hs.top(), viewportHeight);
  EXPECT_EQ(form.vs.left(), viewportWidth);
  EXPECT_EQ(form.vs.height(), viewportHeight);
  EXPECT_EQ(form.lbl.top(), viewportHeight + 255.0f);
  EXPECT_EQ(form.lbl.width(), static_cast<float>(width) * 15.0f);
  EXPECT_EQ(form.hs.max(), 1024 - form.Picture1.innerWidth());
  EXPECT_EQ(form.vs.max(), 1024 - form.Picture1.innerHeight());
  EXPECT_TRUE(form.hs.value() >= 0 && form.hs.value() <= form.hs.max());
  EXPECT_TRUE(form.vs.value() >= 0 && form.vs.value() <= form.vs.max());

  // And back to a usable window.
  ResizeClient(form, 600, 400);
  EXPECT_EQ(Geometry(form.Picture1), (Rect{0, 0, 600 - kBar, 400 - 2 * kBar}));
}

TEST_F(WindowLayout, ResizeWithinRangeKeepsPositionsAndRepaints) {
  frmMain form;
  ShowAndActivate(form);
  form.level_Click(1);
  form.hs.setValue(100);
  form.vs.setValue(200);

  ResizeClient(form, 700, 640);
  EXPECT_EQ(form.hs.value(), 100);
  EXPECT_EQ(form.vs.value(), 200);
  // The part of the viewport that the resize added shows the map too.
  const int right = form.Picture1.innerWidth() - 1;
  const int bottom = form.Picture1.innerHeight() - 1;
  EXPECT_EQ(form.Picture1.canvasPixel(right, bottom), LevelMap(1).pixel(100 + right, 200 + bottom));
  EXPECT_EQ(form.Picture1.canvasPixel(0, 0), LevelMap(1).pixel(100, 200));
}

TEST_F(WindowLayout, PositionsPulledIntoRange) {
  frmMain form;
  // A viewport of 741 by 493 inner pixels.
  showAt(form, 741 + kBorder + kBar, 493 + kBorder + 2 * kBar);
  EXPECT_EQ(form.Picture1.innerWidth(), 741);
  EXPECT_EQ(form.Picture1.innerHeight(), 493);
  form.level_Click(1);
  EXPECT_EQ(form.hs.max(), 283);
  EXPECT_EQ(form.vs.max(), 531);
  form.hs.setValue(283);
  form.vs.setValue(531);

  ResizeClient(form, 841 + kBorder + kBar, 493 + kBorder + 2 * kBar);
  EXPECT_EQ(form.Picture1.innerWidth(), 841);
  EXPECT_EQ(form.hs.max(), 183);
  // The bar brings its position into the new range as the maximum is written, so the
  // map's right edge now lies on the viewport's right edge.
  EXPECT_EQ(form.hs.value(), 183);
  EXPECT_EQ(form.vs.value(), 531);
  EXPECT_EQ(form.Picture1.canvasPixel(840, 0), LevelMap(1).pixel(1023, 531));

  ResizeClient(form, 841 + kBorder + kBar, 593 + kBorder + 2 * kBar);
  EXPECT_EQ(form.Picture1.innerHeight(), 593);
  EXPECT_EQ(form.vs.max(), 431);
  EXPECT_EQ(form.vs.value(), 431);
  EXPECT_EQ(form.hs.value(), 183);
  // The map's bottom edge sits on the viewport's inner bottom edge.
  EXPECT_EQ(form.Picture1.canvasPixel(0, 592), LevelMap(1).pixel(183, 1023));
  EXPECT_EQ(form.Picture1.canvasPixel(0, 0), LevelMap(1).pixel(183, 431));
}

TEST_F(WindowLayout, ViewportTallerAndWiderThanTheMap) {
  frmMain form;
  ShowAndActivate(form);
  form.level_Click(2);
  EXPECT_EQ(form.vs.value(), 0);
  const int oldHeight = form.Picture1.innerHeight();

  ResizeClient(form, 1100 + kBorder + kBar, 1100 + kBorder + 2 * kBar);
  ASSERT_EQ(form.Picture1.innerWidth(), 1100);
  ASSERT_EQ(form.Picture1.innerHeight(), 1100);
  EXPECT_EQ(form.hs.max(), -76);
  EXPECT_EQ(form.vs.max(), -76);
  // Horizontally the position stays at the minimum and the map at the left edge;
  // vertically it goes to the maximum and the map moves 76 pixels down.
  EXPECT_EQ(form.hs.value(), 0);
  EXPECT_EQ(form.vs.value(), -76);
  EXPECT_EQ(form.Picture1.canvasPixel(0, 76), LevelMap(2).pixel(0, 0));
  EXPECT_EQ(form.Picture1.canvasPixel(1023, 1099), LevelMap(2).pixel(1023, 1023));
  // The strip above keeps what the earlier view drew there.
  EXPECT_GT(oldHeight, 75);
  EXPECT_EQ(form.Picture1.canvasPixel(5, 75), LevelMap(2).pixel(5, 75));

  // Both reversed bars part way along: past the new end the horizontal one goes back to
  // the minimum, the vertical one to the new end.
  form.hs.setValue(-30);
  form.vs.setValue(-30);
  EXPECT_EQ(form.hs.value(), -30);
  EXPECT_EQ(form.vs.value(), -30);
  ResizeClient(form, 1126 + kBorder + kBar, 1126 + kBorder + 2 * kBar);
  EXPECT_EQ(form.hs.max(), -102);
  EXPECT_EQ(form.vs.max(), -102);
  EXPECT_EQ(form.hs.value(), 0);
  EXPECT_EQ(form.vs.value(), -102);
  EXPECT_EQ(form.Picture1.canvasPixel(0, 102), LevelMap(2).pixel(0, 0));
  EXPECT_EQ(form.Picture1.canvasPixel(1023, 1125), LevelMap(2).pixel(1023, 1023));
}

TEST_F(WindowLayout, MinimisedWindowIsLeftAlone) {
  ASSERT_TRUE(WriteMapFile(folder_.file("marker.bmp"), LevelMap(15, 64)));
  frmMain form;
  ShowAndActivate(form);
  form.level_Click(1);
  const Rect laidOut = Geometry(form.Picture1);

  Minimise(form);
  ASSERT_TRUE(form.isMinimised());

  // Disturb the layout and the view: a size notification that did any work would undo it.
  form.Picture1.setWidth(1500);
  form.hs.setTop(0);
  form.Picture1.paintPicture(tolvarn::platform::Picture::load("marker.bmp"), 0, 0);
  form.hs.setMax(7);
  form.Form_Resize();
  ResizeOuterBy(form, 40, 30);
  EXPECT_TRUE(form.isMinimised());
  EXPECT_EQ(form.Picture1.width(), 1500.0f);
  EXPECT_EQ(form.hs.top(), 0.0f);
  EXPECT_EQ(form.hs.max(), 7);
  EXPECT_EQ(form.Picture1.canvasPixel(10, 10), LevelMap(15).pixel(10, 10));

  Restore(form);
  ASSERT_FALSE(form.isMinimised());
  EXPECT_EQ(Geometry(form.Picture1).width, ClientWidth(form) - kBar);
  EXPECT_EQ(Geometry(form.Picture1).left, laidOut.left);
  EXPECT_EQ(Geometry(form.Picture1).top, laidOut.top);
  EXPECT_EQ(Geometry(form.hs).top, Geometry(form.Picture1).bottom() + 1);
  EXPECT_EQ(form.hs.max(), 1024 - form.Picture1.innerWidth());
  EXPECT_EQ(form.Picture1.canvasPixel(10, 10), LevelMap(1).pixel(10, 10));
}

}  // namespace
