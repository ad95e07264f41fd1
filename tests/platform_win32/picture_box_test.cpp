// Picture boxes on their own window class: the viewport's 2-pixel client edge and inner
// size, its persistent canvas drawn without clearing and shown on every repaint, pointer
// notifications with buttons, keys and inner positions, and the pointer held while a
// button is down. Pictures come from real BMP files.

#include "platform/picture_box.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "catalogue/fatal_error.h"
#include "catalogue/utf8_path.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/scroll_bar.h"
#include "platform/win32/device_scale.h"
#include "platform/win32/picture_pixels.h"
#include "platform/win32/win32_access.h"
#include "tests/platform_win32/message_pump.h"

using tolvarn::FatalError;
using tolvarn::PathFromUtf8;
using tolvarn::Utf8FromPath;
using tolvarn::platform::Form;
using tolvarn::platform::Orientation;
using tolvarn::platform::Picture;
using tolvarn::platform::PictureBox;
using tolvarn::platform::ScrollBar;
using tolvarn::platform::win32::DeviceScale;
using tolvarn::platform::win32::WindowOf;
using tolvarn::tests::PumpMessages;

namespace {

// The program is DPI aware, as the viewer's manifest declares, so that on a high-DPI
// screen (the high-DPI run, at 192 dots per inch) windows are placed in device pixels.
[[maybe_unused]] const bool kDpiAware = SetProcessDPIAware() != FALSE;

// Device pixels to the logical pixel, a whole number in every run of these tests.
int Scale() { return static_cast<int>(std::lround(DeviceScale())); }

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

void Cover(Expected& expected, const Pattern& pattern, int left, int top) {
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

std::uint32_t Background() {
  const COLORREF colour = GetSysColor(COLOR_BTNFACE);
  return static_cast<std::uint32_t>(GetRValue(colour)) << 16 |
         static_cast<std::uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
}

// BMP files in a folder of their own, removed with it.
class Fixtures {
 public:
  Fixtures() {
    folder_ = std::filesystem::temp_directory_path() /
              ("tolvarn-picture-box-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
  }
  ~Fixtures() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The UTF-8 name of a file in the folder.
  std::string PathOf(const std::string& name) const {
    return Utf8FromPath(folder_ / PathFromUtf8(name));
  }

  Picture Load(const Pattern& pattern, const std::string& name = "picture.bmp") const {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < pattern.height; ++y) {
      for (int x = 0; x < pattern.width; ++x) {
        pixels.push_back(PatternPixel(x, y, pattern.salt));
      }
    }
    const std::string bytes = tolvarn::bmp::EncodeBmp24(pattern.width, pattern.height, pixels);
    const std::string path = PathOf(name);
    std::ofstream(PathFromUtf8(path), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Picture::Load(path);
  }

 private:
  std::filesystem::path folder_;
};

// A form with one viewport whose outer size is the inner size plus the 2-pixel border.
struct ViewportOnForm {
  ViewportOnForm(int innerWidth, int innerHeight)
      : form("Viewport", 11415, 7935), viewport(form, PictureBox::Kind::Viewport) {
    Resize(innerWidth, innerHeight);
  }

  void Resize(int innerWidth, int innerHeight) {
    viewport.setWidth(static_cast<float>((innerWidth + 4) * 15));
    viewport.setHeight(static_cast<float>((innerHeight + 4) * 15));
    PumpMessages();
  }

  void Show() {
    form.show();
    PumpMessages();
  }

  Form form;
  PictureBox viewport;
};

// The inner area as the window shows it after a repaint, read back from its own DC, in
// device pixels.
Expected Shown(HWND window, int width, int height) {
  const int scale = Scale();
  width *= scale;
  height *= scale;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  Expected shown = Filled(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      shown[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
          static_cast<const std::uint32_t*>(bits)[y * width + x] & 0xFFFFFFu;
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return shown;
}

std::string Hex(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(colour));
  return text;
}

// The canvas holds what is expected, and so does the window on screen when shown.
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
  if (!IsWindowVisible(WindowOf(box))) {
    return;
  }
  // Each logical pixel is a block of whole device pixels of one colour: no blur.
  const Expected shown = Shown(WindowOf(box), width, height);
  const int scale = Scale();
  for (int y = 0; y < height * scale; ++y) {
    for (int x = 0; x < width * scale; ++x) {
      const std::uint32_t want =
          expected[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
      ASSERT_EQ(Hex(shown[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]), Hex(want))
          << "on screen at device pixel (" << x << ", " << y << ") of inner pixel (" << x / scale
          << ", " << y / scale << ")";
    }
  }
}

// The high-DPI run must really run at two device pixels to the logical pixel.
TEST(PictureBox, ScreenHasTheRequestedScale) {
  const char* requested = std::getenv("TOLVARN_EXPECTED_SCALE");
  EXPECT_EQ(DeviceScale(), requested != nullptr ? std::atof(requested) : 1.0);
}

TEST(PictureBox, ViewportHasATwoPixelSunkenEdge) {
  Form form("Border", 11415, 7935);
  PictureBox viewport(form, PictureBox::Kind::Viewport);
  viewport.setWidth(11175);
  viewport.setHeight(7455);
  RECT outer{};
  GetWindowRect(WindowOf(viewport), &outer);
  EXPECT_EQ(outer.right - outer.left, 745 * Scale());
  EXPECT_EQ(outer.bottom - outer.top, 497 * Scale());
  EXPECT_EQ(viewport.innerWidth(), 741);
  EXPECT_EQ(viewport.innerHeight(), 493);
  EXPECT_NE(GetWindowLongW(WindowOf(viewport), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_NE(GetWindowLongW(WindowOf(viewport), GWL_STYLE) & WS_TABSTOP, 0);
  // Too small for its border: no inner area, and nothing fails.
  viewport.setWidth(45);
  viewport.setHeight(-100);
  EXPECT_EQ(viewport.innerWidth(), 0);
  EXPECT_EQ(viewport.innerHeight(), 0);
  const Fixtures fixtures;
  viewport.paintPicture(fixtures.Load({4, 4, 0}), 0, 0);
}

TEST(PictureBox, HolderIsHiddenAndKeepsItsPicture) {
  const Fixtures fixtures;
  Form form("Holder", 11415, 7935);
  PictureBox stor(form, PictureBox::Kind::Holder);
  stor.setWidth(135);
  stor.setHeight(135);
  form.show();
  PumpMessages();
  EXPECT_FALSE(IsWindowVisible(WindowOf(stor)));
  EXPECT_EQ(GetWindowLongW(WindowOf(stor), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(stor.innerWidth(), 9);
  EXPECT_TRUE(stor.picture().isNull());

  const Picture picture = fixtures.Load({300, 200, 0x123456});
  stor.setPicture(picture);
  EXPECT_EQ(stor.picture().width(), 300);
  EXPECT_EQ(stor.picture().height(), 200);
  // A copy shares the pixels.
  EXPECT_EQ(stor.picture().native(), picture.native());
  stor.setPicture(Picture());
  EXPECT_TRUE(stor.picture().isNull());
  EXPECT_EQ(stor.picture().width(), 0);
}

TEST(PictureBox, PaintDrawsOverTheCanvasClippedWithoutClearing) {
  const Fixtures fixtures;
  ViewportOnForm view(20, 12);
  view.Show();
  Expected expected = Filled(20, 12, Background());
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
    view.viewport.paintPicture(fixtures.Load(step.pattern), step.x, step.y);
    Cover(expected, step.pattern, static_cast<int>(step.x), static_cast<int>(step.y));
    ExpectShows(view.viewport, expected);
  }
  // A null picture draws nothing.
  view.viewport.paintPicture(Picture(), 0, 0);
  ExpectShows(view.viewport, expected);
  EXPECT_THROW(view.viewport.canvasPixel(20, 0), FatalError);
  EXPECT_THROW(view.viewport.canvasPixel(0, -1), FatalError);
}

TEST(PictureBox, CanvasIsShownAgainAfterBeingCovered) {
  const Fixtures fixtures;
  ViewportOnForm view(30, 20);
  const Pattern pattern{40, 40, 0x204060};
  // Drawn before the first show, it appears with the window.
  view.viewport.paintPicture(fixtures.Load(pattern), -2, -3);
  Expected expected = Filled(30, 20, Background());
  Cover(expected, pattern, -2, -3);
  ExpectShows(view.viewport, expected);
  view.Show();
  ExpectShows(view.viewport, expected);

  RECT box{};
  GetWindowRect(WindowOf(view.viewport), &box);
  HWND cover = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, box.left - 10,
                               box.top - 10, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(cover, nullptr);
  PumpMessages();
  DestroyWindow(cover);
  PumpMessages();
  ExpectShows(view.viewport, expected);
}

TEST(PictureBox, CanvasGrowsWithTheBackgroundAndKeepsItsDrawing) {
  const Fixtures fixtures;
  ViewportOnForm view(12, 10);
  view.Show();
  const Pattern first{50, 50, 0x010203};
  view.viewport.paintPicture(fixtures.Load(first), 0, 0);

  // The new part takes the background colour; the old part keeps the drawing.
  view.Resize(30, 25);
  Expected expected = Filled(30, 25, Background());
  Cover(expected, {12, 10, first.salt}, 0, 0);
  ExpectShows(view.viewport, expected);

  // Shrinking and growing again loses nothing that the canvas held.
  view.Resize(5, 4);
  Expected smaller = Filled(5, 4, 0);
  Cover(smaller, first, 0, 0);
  ExpectShows(view.viewport, smaller);
  view.Resize(30, 25);
  ExpectShows(view.viewport, expected);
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
    Show();
  }

  std::vector<MouseSeen> seen;
};

// The keys held, as the thread's key state holds them while a message is handled.
void HoldKeys(const std::vector<int>& keys) {
  BYTE state[256] = {};
  for (int key : keys) {
    state[key] = 0x80;
  }
  SetKeyboardState(state);
}

TEST(PictureBox, PointerMessagesReportButtonsKeysAndInnerPositions) {
  struct Case {
    UINT message;
    WPARAM flags;
    std::vector<int> keys;  // held in the thread's key state
    int x;
    int y;
    MouseSeen seen;
  };
  const std::vector<Case> cases = {
      {WM_MOUSEMOVE, 0, {}, 10, 7, {false, 0, 0, 10, 7}},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, {}, 4, 4, {true, 1, 3, 4, 4}},
      {WM_MOUSEMOVE, MK_LBUTTON, {}, 6, 5, {false, 1, 0, 6, 5}},
      {WM_RBUTTONDOWN, MK_RBUTTON, {VK_MENU}, 199, 149, {true, 2, 4, 199, 149}},
      {WM_MOUSEMOVE, MK_RBUTTON | MK_MBUTTON, {}, 0, 0, {false, 6, 0, 0, 0}},
      {WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT, {VK_MENU}, 0, 149, {true, 4, 5, 0, 149}},
      {WM_MOUSEMOVE,
       MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_CONTROL,
       {VK_MENU},
       3,
       2,
       {false, 7, 6, 3, 2}},
      // Held by a press, the pointer is reported beyond the box's edges.
      {WM_MOUSEMOVE, MK_LBUTTON, {}, -15, -20, {false, 1, 0, -15, -20}},
      {WM_MOUSEMOVE, MK_LBUTTON, {}, 230, 160, {false, 1, 0, 230, 160}},
  };
  PointerOnForm view;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.seen));
    HoldKeys(c.keys);
    view.seen.clear();
    SendMessageW(WindowOf(view.viewport), c.message, c.flags,
                 MAKELPARAM(static_cast<WORD>(c.x * Scale()), static_cast<WORD>(c.y * Scale())));
    EXPECT_EQ(view.seen, std::vector<MouseSeen>{c.seen});
    if (c.message != WM_MOUSEMOVE) {
      EXPECT_EQ(GetFocus(), WindowOf(view.viewport));
    }
  }
  HoldKeys({});
  // On a high-DPI screen a device pixel is a fraction of a logical pixel, and says so.
  view.seen.clear();
  SendMessageW(WindowOf(view.viewport), WM_MOUSEMOVE, 0,
               MAKELPARAM(10 * Scale() + 1, 3 * Scale() + 1));
  const float fraction = 1.0f / static_cast<float>(Scale());
  EXPECT_EQ(view.seen, (std::vector<MouseSeen>{{false, 0, 0, 10 + fraction, 3 + fraction}}));
  // A press whose handler saw the button go up (as a message box does) holds nothing.
  SendMessageW(WindowOf(view.viewport), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_EQ(GetCapture(), nullptr);
}

// Real input: the pointer held by a press is reported outside the box, and let go with
// the last button; a button that is not held takes nothing.
TEST(PictureBox, PressHoldsThePointerUntilTheLastButtonIsUp) {
  PointerOnForm view;
  HWND box = WindowOf(view.viewport);
  SetForegroundWindow(GetAncestor(box, GA_ROOT));
  PumpMessages();
  const auto screen = [&](int x, int y) {
    POINT point{x * Scale(), y * Scale()};
    ClientToScreen(box, &point);
    return point;
  };
  // The pointer moves to a place, and then the buttons change there.
  const auto send = [](DWORD buttons, POINT at) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[2] = {};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dx = (at.x * 65536 + width - 1) / width;
    input[0].mi.dy = (at.y * 65536 + height - 1) / height;
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = buttons;
    SendInput(buttons != 0 ? 2 : 1, input, sizeof(INPUT));
    PumpMessages();
  };
  const auto last = [&] { return view.seen.empty() ? MouseSeen{} : view.seen.back(); };
  // Taking the pointer makes the system report a move where it is, after the press.
  const auto lastPress = [&] {
    for (auto seen = view.seen.rbegin(); seen != view.seen.rend(); ++seen) {
      if (seen->down) {
        return *seen;
      }
    }
    return MouseSeen{};
  };

  send(0, screen(10, 7));
  EXPECT_EQ(last(), (MouseSeen{false, 0, 0, 10, 7}));
  send(MOUSEEVENTF_RIGHTDOWN, screen(12, 9));
  EXPECT_EQ(lastPress(), (MouseSeen{true, 2, 0, 12, 9}));
  EXPECT_EQ(GetCapture(), box);
  send(0, screen(-15, -20));
  EXPECT_EQ(last(), (MouseSeen{false, 2, 0, -15, -20}));
  send(MOUSEEVENTF_LEFTDOWN, screen(230, 160));
  EXPECT_EQ(lastPress(), (MouseSeen{true, 1, 0, 230, 160}));
  send(MOUSEEVENTF_RIGHTUP, screen(231, 161));
  EXPECT_EQ(GetCapture(), box);  // the left button is still down
  send(MOUSEEVENTF_LEFTUP, screen(231, 161));
  EXPECT_EQ(GetCapture(), nullptr);
  view.seen.clear();
  send(0, screen(240, 170));
  EXPECT_TRUE(view.seen.empty()) << testing::PrintToString(view.seen);
}

// A wheel message's word of keys and its signed turn.
WPARAM Wheel(WPARAM keys, int delta) {
  return MAKEWPARAM(keys, static_cast<WORD>(static_cast<std::int16_t>(delta)));
}

// Beyond the notches and their sums (wheel_test.cpp): the wheel stops at the ends of the
// range, a turn back starts afresh, and the box itself reports nothing.
TEST(PictureBox, WheelStopsAtTheEndsAndStartsAfreshOnATurnBack) {
  struct Turn {
    UINT message;
    WPARAM keys;
    int delta;
    std::vector<int> horizontal;  // values seen by each bar's change handler
    std::vector<int> vertical;
  };
  const int down = -WHEEL_DELTA;  // toward the user
  const std::vector<Turn> turns = {
      {WM_MOUSEWHEEL, 0, WHEEL_DELTA, {}, {}},  // at the top: nothing
      {WM_MOUSEWHEEL, 0, down, {}, {16, 32, 48}},
      {WM_MOUSEWHEEL, 0, 2 * WHEEL_DELTA, {}, {32, 16, 0}},  // stops at the top
      {WM_MOUSEHWHEEL, 0, -WHEEL_DELTA, {}, {}},             // at the left: nothing
      {WM_MOUSEWHEEL, MK_SHIFT, down, {16, 32, 48}, {}},
      {WM_MOUSEWHEEL, 0, down / 2, {}, {}},
      {WM_MOUSEWHEEL, 0, -down / 2, {}, {}},  // a turn back starts afresh
      {WM_MOUSEWHEEL, 0, down / 2, {}, {}},
      {WM_MOUSEWHEEL, 0, down / 2, {}, {16, 32, 48}},
  };
  PointerOnForm view;
  ScrollBar hs(view.form, Orientation::Horizontal);
  ScrollBar vs(view.form, Orientation::Vertical);
  hs.setMax(3355);
  vs.setMax(3603);
  std::vector<int> horizontal;
  std::vector<int> vertical;
  hs.onChange([&] { horizontal.push_back(hs.value()); });
  vs.onChange([&] { vertical.push_back(vs.value()); });
  view.viewport.scrollWithWheel(hs, vs);
  for (const Turn& turn : turns) {
    SCOPED_TRACE(std::to_string(turn.delta) + (turn.keys != 0 ? " with Shift" : ""));
    horizontal.clear();
    vertical.clear();
    SendMessageW(WindowOf(view.viewport), turn.message, Wheel(turn.keys, turn.delta),
                 MAKELPARAM(10, 10));
    EXPECT_EQ(horizontal, turn.horizontal);
    EXPECT_EQ(vertical, turn.vertical);
  }
  EXPECT_TRUE(view.seen.empty());

  // On a reversed bar the wheel follows the arrows: toward the maximum, downward.
  vs.setMax(-76);
  vertical.clear();
  SendMessageW(WindowOf(view.viewport), WM_MOUSEWHEEL, Wheel(0, down), MAKELPARAM(10, 10));
  EXPECT_EQ(vertical, (std::vector<int>{-16, -32, -48}));
}

// A level switch releases the old picture before it loads the new one, which then takes
// the released memory when it fits there.
TEST(PictureBox, ReleasedPictureMemoryServesTheNextPicture) {
  const Fixtures fixtures;
  const void* first = nullptr;
  {
    const Picture picture = fixtures.Load({64, 48, 0x102030});
    first = picture.native()->pixels.data();
  }
  const Picture smaller = fixtures.Load({32, 40, 0x405060});
  EXPECT_EQ(smaller.native()->pixels.data(), first);
  // Its pixels are its own, not the released picture's.
  EXPECT_EQ(smaller.native()->Row(39)[31] & 0xFFFFFFu, PatternPixel(31, 39, 0x405060));
}

TEST(PictureBox, PictureLoadTakesUtf8NamesAndFailsOnMissingFiles) {
  const Fixtures fixtures;
  const Picture picture = fixtures.Load({5, 3, 0x0000FF}, "carte \xC3\xA9t\xC3\xA9.bmp");
  EXPECT_EQ(picture.width(), 5);
  EXPECT_EQ(picture.height(), 3);
  EXPECT_FALSE(picture.isNull());
  try {
    Picture::Load(fixtures.PathOf("lev9.bmp"));
    FAIL() << "a missing file loaded";
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("lev9.bmp"), std::string::npos) << error.what();
  }
}

}  // namespace
