// Picture boxes on every backend: the viewport's inner area inside its border, its
// persistent canvas drawn without clearing, kept across being covered and grown with the
// background colour, pointer notifications in logical pixels, and the wheel stepping the
// bars. Run at one and at two device pixels to the logical pixel: a map pixel is one
// logical pixel, a block of whole device pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "catalogue/fatal_error.h"
#include "catalogue/utf8_path.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/picture_box.h"
#include "platform/scroll_bar.h"
#include "tests/platform_any/driver.h"

namespace {

using tolvarn::FatalError;
using tolvarn::platform::Form;
using tolvarn::platform::Orientation;
using tolvarn::platform::Picture;
using tolvarn::platform::PictureBox;
using tolvarn::platform::ScrollBar;
using namespace tolvarn::testing;

// Pixel colours that tell where they lie, different for each salt.
std::uint32_t PatternPixel(int x, int y, std::uint32_t salt) {
  return ((static_cast<std::uint32_t>(x * 37 + 11) & 0xFFu) << 16 |
          (static_cast<std::uint32_t>(y * 53 + 7) & 0xFFu) << 8 |
          (static_cast<std::uint32_t>(x + 3 * y) & 0xFFu)) ^
         salt;
}

struct Pattern {
  int width;
  int height;
  std::uint32_t salt;
};

// The colour expected at each inner pixel.
using Expected = std::vector<std::vector<std::uint32_t>>;

Expected Filled(int width, int height, std::uint32_t colour) {
  return Expected(static_cast<std::size_t>(height),
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width), colour));
}

void DrawOver(Expected& expected, const Pattern& pattern, int left, int top) {
  for (int y = 0; y < static_cast<int>(expected.size()); ++y) {
    for (int x = 0; x < static_cast<int>(expected[0].size()); ++x) {
      const int px = x - left;
      const int py = y - top;
      if (px >= 0 && py >= 0 && px < pattern.width && py < pattern.height) {
        expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
            PatternPixel(px, py, pattern.salt);
      }
    }
  }
}

std::string Hex(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(colour));
  return text;
}

// BMP files in a folder of their own, removed with it.
class Fixtures {
 public:
  Fixtures() { EXPECT_TRUE(folder_.ok()); }

  // The UTF-8 name of a file in the folder.
  std::string pathOf(const std::string& name) const {
    return tolvarn::Utf8FromPath(folder_.file(name));
  }

  Picture load(const Pattern& pattern, const std::string& name = "picture.bmp") const {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < pattern.height; ++y) {
      for (int x = 0; x < pattern.width; ++x) {
        pixels.push_back(PatternPixel(x, y, pattern.salt));
      }
    }
    EXPECT_TRUE(WriteFile(folder_.file(name),
                          tolvarn::bmp::EncodeBmp24(pattern.width, pattern.height, pixels)))
        << name;
    return Picture::load(pathOf(name));
  }

 private:
  FileFolder folder_{FileFolder::Use::Own};
};

// A form with one viewport whose outer size is the inner size plus the 2-pixel border.
struct ViewportOnForm {
  ViewportOnForm(int innerWidth, int innerHeight)
      : form("Viewport", 11415, 7935), viewport(form, PictureBox::Kind::Viewport) {
    resize(innerWidth, innerHeight);
  }

  void resize(int innerWidth, int innerHeight) {
    viewport.setWidth(static_cast<float>((innerWidth + 4) * 15));
    viewport.setHeight(static_cast<float>((innerHeight + 4) * 15));
    Pump();
  }

  Form form;
  PictureBox viewport;
};

// The canvas holds what is expected, and so does the screen when the box is shown: each
// logical pixel a block of whole device pixels of one colour, with no blur.
void ExpectShows(const PictureBox& box, const Expected& expected) {
  const int height = static_cast<int>(expected.size());
  const int width = static_cast<int>(expected[0].size());
  ASSERT_EQ(box.innerWidth(), width);
  ASSERT_EQ(box.innerHeight(), height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      ASSERT_EQ(Hex(box.canvasPixel(x, y)), Hex(want)) << "canvas pixel (" << x << ", " << y << ")";
    }
  }
  if (!IsShown(box)) {
    return;
  }
  const int scale = DeviceScale();
  const std::vector<std::uint32_t> shown = ShownInner(box);
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(width * scale * height * scale));
  for (int y = 0; y < height * scale; ++y) {
    for (int x = 0; x < width * scale; ++x) {
      const std::uint32_t want =
          expected[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
      ASSERT_EQ(Hex(shown[static_cast<std::size_t>(y * width * scale + x)]), Hex(want))
          << "on screen at device pixel (" << x << ", " << y << ") of inner pixel (" << x / scale
          << ", " << y / scale << ")";
    }
  }
}

// The high-DPI run must really run at two device pixels to the logical pixel.
TEST(PictureBox, ScreenHasTheRequestedScale) {
  const char* requested = std::getenv("TOLVARN_EXPECTED_SCALE");
  EXPECT_EQ(DeviceScale(), requested != nullptr ? std::atoi(requested) : 1);
}

TEST(PictureBox, ViewportHasItsInnerAreaInsideATwoPixelBorder) {
  Form form("Border", 11415, 7935);
  PictureBox viewport(form, PictureBox::Kind::Viewport);
  viewport.setWidth(11175);
  viewport.setHeight(7455);
  EXPECT_EQ(PlaceOf(viewport).width, 745);
  EXPECT_EQ(PlaceOf(viewport).height, 497);
  EXPECT_EQ(viewport.innerWidth(), 741);
  EXPECT_EQ(viewport.innerHeight(), 493);
  // Too small for its border: no inner area, and nothing fails.
  viewport.setWidth(45);
  viewport.setHeight(-100);
  EXPECT_EQ(viewport.innerWidth(), 0);
  EXPECT_EQ(viewport.innerHeight(), 0);
  const Fixtures fixtures;
  viewport.paintPicture(fixtures.load({4, 4, 0}), 0, 0);
}

TEST(PictureBox, HolderIsHiddenAndKeepsItsPicture) {
  const Fixtures fixtures;
  Form form("Holder", 11415, 7935);
  PictureBox stor(form, PictureBox::Kind::Holder);
  stor.setWidth(135);
  stor.setHeight(135);
  ShowAndActivate(form);
  EXPECT_FALSE(IsShown(stor));
  EXPECT_EQ(stor.innerWidth(), 9);
  EXPECT_TRUE(stor.picture().isNull());

  const Picture picture = fixtures.load({300, 200, 0x123456});
  stor.setPicture(picture);
  EXPECT_EQ(stor.picture().width(), 300);
  EXPECT_EQ(stor.picture().height(), 200);
  // A copy shares the pixels.
  EXPECT_EQ(stor.picture().native(), picture.native());
  stor.setPicture(Picture());
  EXPECT_TRUE(stor.picture().isNull());
  EXPECT_EQ(stor.picture().native(), nullptr);
  EXPECT_EQ(stor.picture().width(), 0);
}

TEST(PictureBox, PaintDrawsOverTheCanvasClippedWithoutClearing) {
  const Fixtures fixtures;
  ViewportOnForm view(20, 12);
  ShowAndActivate(view.form);
  Expected expected = Filled(20, 12, CanvasBackground(view.viewport));
  ExpectShows(view.viewport, expected);

  struct Step {
    Pattern pattern;
    float x;
    float y;
  };
  const std::vector<Step> steps = {
      {{8, 6, 0x000000}, 3, 2},        // inside, with a margin all round
      {{10, 10, 0x5A5A5A}, -5, -4},    // negative offsets: clipped at the top-left
      {{9, 4, 0xA0A0A0}, 15, 10},      // clipped at the bottom-right
      {{4, 4, 0xFFFFFF}, 25, 0},       // wholly outside: nothing changes
      {{3, 3, 0x0F0F0F}, -3, 5},       // wholly outside to the left
      {{60, 50, 0x333333}, -21, -30},  // larger than the box on every side
      {{6, 5, 0x777777}, -1, 9},       // over the previous drawing, which stays around it
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("picture at (" + std::to_string(step.x) + ", " + std::to_string(step.y) + ")");
    view.viewport.paintPicture(fixtures.load(step.pattern), step.x, step.y);
    DrawOver(expected, step.pattern, static_cast<int>(step.x), static_cast<int>(step.y));
    ExpectShows(view.viewport, expected);
  }
  // A null picture draws nothing.
  view.viewport.paintPicture(Picture(), 0, 0);
  ExpectShows(view.viewport, expected);
  EXPECT_THROW(view.viewport.canvasPixel(20, 0), FatalError);
  EXPECT_THROW(view.viewport.canvasPixel(0, 12), FatalError);
  EXPECT_THROW(view.viewport.canvasPixel(0, -1), FatalError);
  EXPECT_THROW(view.viewport.canvasPixel(-1, 0), FatalError);
}

// A picture a billion pixels or more away, or at a NaN position, can show nothing: the canvas
// keeps what it showed, whatever the other coordinate.
TEST(PictureBox, PaintFromFarAwayOrAtNaNDrawsNothing) {
  const Fixtures fixtures;
  ViewportOnForm view(12, 8);
  ShowAndActivate(view.form);
  const Pattern pattern{16, 12, 0x3C3C3C};
  const Picture picture = fixtures.load(pattern);
  view.viewport.paintPicture(picture, -2, -3);
  Expected expected = Filled(12, 8, CanvasBackground(view.viewport));
  DrawOver(expected, pattern, -2, -3);

  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Place {
    float x;
    float y;
  };
  for (const Place place : {Place{1e9f, 0}, Place{-1e9f, 0}, Place{0, 1e9f}, Place{0, -1e9f},
                            Place{3e38f, -3e38f}, Place{-kInfinity, 0}, Place{0, kInfinity},
                            Place{kNaN, 0}, Place{0, kNaN}, Place{kNaN, kNaN}}) {
    SCOPED_TRACE("picture at (" + std::to_string(place.x) + ", " + std::to_string(place.y) + ")");
    view.viewport.paintPicture(picture, place.x, place.y);
    ExpectShows(view.viewport, expected);
  }
}

TEST(PictureBox, CanvasDrawnBeforeTheFirstShowIsKeptAcrossBeingCovered) {
  const Fixtures fixtures;
  ViewportOnForm view(30, 20);
  const Pattern pattern{40, 40, 0x204060};
  view.viewport.paintPicture(fixtures.load(pattern), -2, -3);
  Expected expected = Filled(30, 20, CanvasBackground(view.viewport));
  DrawOver(expected, pattern, -2, -3);
  ExpectShows(view.viewport, expected);
  ShowAndActivate(view.form);
  ExpectShows(view.viewport, expected);

  tolvarn::testing::Cover(view.form);
  Uncover();
  ExpectShows(view.viewport, expected);
}

TEST(PictureBox, CanvasGrowsWithTheBackgroundAndKeepsItsDrawing) {
  const Fixtures fixtures;
  ViewportOnForm view(12, 10);
  ShowAndActivate(view.form);
  const Pattern first{50, 50, 0x010203};
  view.viewport.paintPicture(fixtures.load(first), 0, 0);

  // The new part takes the background colour; the old part keeps the drawing.
  view.resize(30, 25);
  Expected expected = Filled(30, 25, CanvasBackground(view.viewport));
  DrawOver(expected, {12, 10, first.salt}, 0, 0);
  ExpectShows(view.viewport, expected);

  // Shrinking and growing again loses nothing that the canvas held.
  view.resize(5, 4);
  Expected smaller = Filled(5, 4, 0);
  DrawOver(smaller, first, 0, 0);
  ExpectShows(view.viewport, smaller);
  view.resize(30, 25);
  ExpectShows(view.viewport, expected);

  // A paint after the growth makes the canvas itself grow: what it held stays where the
  // new picture does not reach.
  const Pattern second{6, 5, 0x0A0B0C};
  view.viewport.paintPicture(fixtures.load(second, "second.bmp"), 20, 15);
  DrawOver(expected, second, 20, 15);
  ExpectShows(view.viewport, expected);

  // Wider and lower at once, then a paint that needs the width: the canvas grows wider and
  // keeps the rows below the lower height.
  view.resize(40, 5);
  const Pattern third{6, 5, 0x303132};
  view.viewport.paintPicture(fixtures.load(third, "third.bmp"), 34, 0);
  view.resize(40, 25);
  Expected wider = Filled(40, 25, CanvasBackground(view.viewport));
  for (std::size_t y = 0; y < expected.size(); ++y) {
    std::copy(expected[y].begin(), expected[y].end(), wider[y].begin());
  }
  DrawOver(wider, third, 34, 0);
  ExpectShows(view.viewport, wider);
}

struct MouseSeen {
  bool down;
  int button;
  int shift;
  float x;
  float y;

  bool operator==(const MouseSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MouseSeen& seen) {
  return out << (seen.down ? "down(" : "move(") << seen.button << ", " << seen.shift << ", "
             << seen.x << ", " << seen.y << ")";
}

// A viewport that records its pointer notifications.
struct PointerOnForm : ViewportOnForm {
  PointerOnForm() : ViewportOnForm(200, 150) {
    viewport.setLeft(300);
    viewport.setTop(450);
    viewport.onMouseMove([this](std::int16_t button, std::int16_t shift, float x, float y) {
      seen.push_back({false, button, shift, x, y});
    });
    viewport.onMouseDown([this](std::int16_t button, std::int16_t shift, float x, float y) {
      seen.push_back({true, button, shift, x, y});
    });
    ShowAndActivate(form);
  }

  std::vector<MouseSeen> seen;
};

TEST(PictureBox, PointerReportsButtonsKeysAndInnerPositions) {
  using tolvarn::platform::kAltKey;
  using tolvarn::platform::kCtrlKey;
  using tolvarn::platform::kLeftButton;
  using tolvarn::platform::kMiddleButton;
  using tolvarn::platform::kRightButton;
  using tolvarn::platform::kShiftKey;
  struct Case {
    PointerInput input;
    std::vector<MouseSeen> seen;
  };
  const auto move = [](std::int16_t held, std::int16_t keys, float x, float y) {
    return PointerInput{Pointer::Move, 0, held, keys, x, y};
  };
  const auto press = [](std::int16_t button, std::int16_t keys, float x, float y) {
    return PointerInput{Pointer::Press, button, button, keys, x, y};
  };
  const auto release = [](std::int16_t button, float x, float y) {
    return PointerInput{Pointer::Release, button, 0, 0, x, y};
  };
  const std::vector<Case> cases = {
      {move(0, 0, 10, 7), {{false, 0, 0, 10, 7}}},
      {press(kLeftButton, kShiftKey | kCtrlKey, 4, 4), {{true, 1, 3, 4, 4}}},
      // Moves with the button held, inside and then outside the box: the pointer stays with
      // it.
      {move(kLeftButton, 0, 6, 5), {{false, 1, 0, 6, 5}}},
      {move(kLeftButton, 0, -15, -20), {{false, 1, 0, -15, -20}}},
      {move(kLeftButton, kShiftKey, 230, 160), {{false, 1, 1, 230, 160}}},
      {release(kLeftButton, 230, 160), {}},
      {press(kRightButton, kAltKey, 199, 149), {{true, 2, 4, 199, 149}}},
      {move(kRightButton | kMiddleButton, 0, 0, 0), {{false, 6, 0, 0, 0}}},
      {press(kMiddleButton, kAltKey | kShiftKey, 0, 149), {{true, 4, 5, 0, 149}}},
      {move(kLeftButton | kRightButton | kMiddleButton, kCtrlKey | kAltKey, 3, 2),
       {{false, 7, 6, 3, 2}}},
      {release(kMiddleButton, 3, 2), {}},
  };
  PointerOnForm view;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.seen));
    view.seen.clear();
    SendPointer(view.viewport, c.input);
    EXPECT_EQ(view.seen, c.seen);
    if (c.input.what == Pointer::Press) {
      EXPECT_TRUE(HasFocus(view.viewport));
    }
  }
}

// On a high-DPI screen a device pixel is a fraction of a logical pixel, and says so.
TEST(PictureBox, PointerPositionsAreInLogicalPixels) {
  PointerOnForm view;
  // A real pointer that the window appeared under has moved over it.
  view.seen.clear();
  const float device = 1.0f / static_cast<float>(DeviceScale());
  SendPointer(view.viewport, {Pointer::Move, 0, 0, 0, 10 + device, 3 + device});
  SendPointer(view.viewport, {Pointer::Press, tolvarn::platform::kLeftButton,
                              tolvarn::platform::kLeftButton, 0, 10 + device, 3 + device});
  SendPointer(view.viewport,
              {Pointer::Release, tolvarn::platform::kLeftButton, 0, 0, 10 + device, 3 + device});
  EXPECT_EQ(view.seen, (std::vector<MouseSeen>{{false, 0, 0, 10 + device, 3 + device},
                                               {true, 1, 0, 10 + device, 3 + device}}));
}

TEST(PictureBox, PictureLoadTakesUtf8NamesAndFailsOnMissingFiles) {
  const Fixtures fixtures;
  const Picture picture = fixtures.load({5, 3, 0x0000FF}, "carte \xC3\xA9t\xC3\xA9.bmp");
  EXPECT_EQ(picture.width(), 5);
  EXPECT_EQ(picture.height(), 3);
  EXPECT_FALSE(picture.isNull());
  try {
    Picture::load(fixtures.pathOf("lev9.bmp"));
    ADD_FAILURE() << "a missing file loaded";
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("lev9.bmp"), std::string::npos) << error.what();
  }
}

// The wheel steps the bars as clicks on their arrows would: three arrow steps a notch,
// each with the bar's change notification.
TEST(PictureBox, WheelStepsTheBarsAsTheirArrowsWould) {
  struct Turn {
    int down;   // 120ths of a notch toward the user
    int right;  // tilted to the right
  };
  struct Case {
    const char* what;
    bool horizontal;  // the bar that must move; the other must not
    bool reversed;    // a range of 0 to -400 instead of 0 to 400
    int start;        // distance from the minimum
    bool shift;
    std::vector<Turn> turns;
    std::vector<int> notified;  // distances from the minimum
  };
  const std::vector<Turn> down = {{120, 0}};
  const std::vector<Turn> up = {{-120, 0}};
  const std::vector<int> threeForward = {216, 232, 248};
  const std::vector<int> threeBack = {184, 168, 152};
  const std::vector<Case> cases = {
      {"a notch down: three steps down", false, false, 200, false, down, threeForward},
      {"a notch up: three steps up", false, false, 200, false, up, threeBack},
      {"Shift, a notch down: three steps right", true, false, 200, true, down, threeForward},
      {"tilted right: three steps right", true, false, 200, false, {{0, 120}}, threeForward},
      {"tilted left: three steps left", true, false, 200, false, {{0, -120}}, threeBack},
      {"eighths of a notch add up", false, false, 200, false, std::vector<Turn>(8, Turn{15, 0}),
       threeForward},
      {"less than a notch does nothing",
       false,
       false,
       200,
       false,
       std::vector<Turn>(7, Turn{15, 0}),
       {}},
      {"halves of a notch add up", false, false, 200, false, {{60, 0}, {60, 0}}, threeForward},
      {"a turn back starts afresh",
       false,
       false,
       200,
       false,
       {{60, 0}, {50, 0}, {-60, 0}, {-50, 0}, {110, 0}},
       {}},
      {"two notches in one event",
       false,
       false,
       200,
       false,
       {{240, 0}},
       {216, 232, 248, 264, 280, 296}},
      {"at the end: as far as the range goes",
       false,
       false,
       370,
       false,
       {{120, 0}, {120, 0}},
       {386, 400}},
      {"near the top, two notches up: stops at the top",
       false,
       false,
       48,
       false,
       {{-240, 0}},
       {32, 16, 0}},
      {"at the top: nothing", false, false, 0, false, up, {}},
      {"at the start, Shift: nothing", true, false, 0, true, up, {}},
      {"at the left, tilted left: nothing", true, false, 0, false, {{0, -120}}, {}},
      {"reversed, a notch down: toward the maximum", false, true, 200, false, down, threeForward},
      {"reversed, Shift, a notch up: toward the minimum", true, true, 20, true, up, {4, 0}},
  };
  // One shown form; each case has a box and bars of its own, which add up no turn of
  // another case.
  Form form("Wheel", 11415, 7935);
  ShowAndActivate(form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureBox viewport(form, PictureBox::Kind::Viewport);
    viewport.setWidth(3060);
    viewport.setHeight(2310);
    ScrollBar hs(form, Orientation::Horizontal);
    ScrollBar vs(form, Orientation::Vertical);
    hs.setTop(3000);
    hs.setWidth(3000);
    hs.setHeight(255);
    vs.setLeft(3300);
    vs.setWidth(255);
    vs.setHeight(3000);
    const int sign = c.reversed ? -1 : 1;
    std::vector<int> seen[2];
    for (ScrollBar* bar : {&hs, &vs}) {
      bar->setMax(static_cast<std::int16_t>(sign * 400));
      bar->setValue(static_cast<std::int16_t>(sign * c.start));
      std::vector<int>& list = seen[bar == &vs];
      bar->onChange([&list, bar, sign] { list.push_back(sign * bar->value()); });
    }
    // As after any scroll, the pointer readout waits for the next move.
    bool pointerReported = false;
    viewport.onMouseMove([&](std::int16_t, std::int16_t, float, float) { pointerReported = true; });
    viewport.onMouseDown([&](std::int16_t, std::int16_t, float, float) { pointerReported = true; });
    viewport.scrollWithWheel(hs, vs);
    Pump();

    for (const Turn& turn : c.turns) {
      TurnWheel(viewport, turn.down, turn.right, c.shift);
    }
    EXPECT_EQ(seen[c.horizontal ? 0 : 1], c.notified);
    EXPECT_EQ(seen[c.horizontal ? 1 : 0], std::vector<int>{});
    const ScrollBar& moved = c.horizontal ? hs : vs;
    EXPECT_EQ(sign * moved.value(), c.notified.empty() ? c.start : c.notified.back());
    EXPECT_FALSE(pointerReported);
  }
}

}  // namespace
