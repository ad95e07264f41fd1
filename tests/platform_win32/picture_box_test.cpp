// Picture boxes on their own window class, beyond what every backend promises
// (tests/platform_any): the viewport's client edge in device pixels, which controls take
// the focus, the pointer held by a press and let go with the last button, and a released
// picture's memory serving the next. Pictures come from real BMP files.

#include "platform/picture_box.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "catalogue/utf8_path.h"
#include "platform/form.h"
#include "platform/internal/picture_pixels.h"
#include "platform/label.h"
#include "platform/picture.h"
#include "platform/scroll_bar.h"
#include "platform/win32/device_scale.h"
#include "platform/win32/win32_access.h"
#include "tests/platform_win32/message_pump.h"

using tolvarn::platform::Form;
using tolvarn::platform::Label;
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
  std::string pathOf(const std::string& name) const {
    return tolvarn::Utf8FromPath(folder_ / tolvarn::PathFromUtf8(name));
  }

  Picture load(const Pattern& pattern, const std::string& name = "picture.bmp") const {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < pattern.height; ++y) {
      for (int x = 0; x < pattern.width; ++x) {
        pixels.push_back(PatternPixel(x, y, pattern.salt));
      }
    }
    const std::string bytes = tolvarn::bmp::EncodeBmp24(pattern.width, pattern.height, pixels);
    const std::string path = pathOf(name);
    std::ofstream(tolvarn::PathFromUtf8(path), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Picture::load(path);
  }

 private:
  std::filesystem::path folder_;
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
    PumpMessages();
  }

  void show() {
    form.show();
    PumpMessages();
  }

  Form form;
  PictureBox viewport;
};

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
  viewport.paintPicture(fixtures.load({4, 4, 0}), 0, 0);
}

TEST(PictureBox, HolderTakesNoFocus) {
  Form form("Holder", 11415, 7935);
  PictureBox stor(form, PictureBox::Kind::Holder);
  form.show();
  PumpMessages();
  EXPECT_EQ(GetWindowLongW(WindowOf(stor), GWL_STYLE) & WS_TABSTOP, 0);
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
    show();
  }

  std::vector<MouseSeen> seen;
};

// A press whose handler saw the button go up (as a message box does) holds nothing.
TEST(PictureBox, PressWhoseHandlerSawTheButtonGoUpHoldsNothing) {
  PointerOnForm view;
  SendMessageW(WindowOf(view.viewport), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_EQ(GetCapture(), nullptr);
}

std::string Hex(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(colour));
  return text;
}

// The device pixels of a window as it shows them after a repaint, read back from its DC.
std::vector<std::uint32_t> DevicePixels(HWND window, int width, int height) {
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
  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(width) * height);
  for (std::uint32_t& pixel : pixels) {
    pixel &= 0xFFFFFFu;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return pixels;
}

// At any scale, fractional ones included (the runs at 120, 144 and 168 dots per inch): the
// picture pixel drawn in each device pixel is the one that the pointer there names, with the
// viewer's arithmetic (the scroll position plus the position reported, in single precision),
// at every phase of the drawing offset.
TEST(PictureBoxAtAnyScale, DrawnPixelIsThePixelThePointerNames) {
  const double scale = DeviceScale();
  PointerOnForm view;
  const Fixtures fixtures;
  const Pattern pattern{64, 48, 0x305070};
  const Picture picture = fixtures.load(pattern);
  HWND box = WindowOf(view.viewport);
  const int width = static_cast<int>(std::ceil(40 * scale));
  const int height = static_cast<int>(std::ceil(30 * scale));
  for (const int scroll : {16, 17, 18, 19}) {
    SCOPED_TRACE("scroll position " + std::to_string(scroll));
    view.viewport.paintPicture(picture, static_cast<float>(-scroll),
                               static_cast<float>(-(scroll - 10)));
    const std::vector<std::uint32_t> shown = DevicePixels(box, width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        view.seen.clear();
        SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        ASSERT_EQ(view.seen.size(), 1u);
        const float mapX = static_cast<float>(scroll) + view.seen[0].x;
        const float mapY = static_cast<float>(scroll - 10) + view.seen[0].y;
        const auto namedX = static_cast<int>(std::floor(mapX));
        const auto namedY = static_cast<int>(std::floor(mapY));
        ASSERT_EQ(Hex(shown[static_cast<std::size_t>(y) * width + x]),
                  Hex(PatternPixel(namedX, namedY, pattern.salt)))
            << "device pixel (" << x << ", " << y << "), where the pointer names picture pixel ("
            << namedX << ", " << namedY << ")";
      }
    }
  }
}

// The controls as the window's layout places them (twips) in a client area of 401 by 301
// pixels: the viewport, the bars at its right and bottom edges and the status line under
// them, as wide as the client area. At any scale they meet edge to edge in device pixels, and
// the status line ends at the client area's right and bottom edges.
TEST(PictureBoxAtAnyScale, ViewportBarsAndStatusLineMeetEdgeToEdge) {
  Form form("Layout", 6015, 4515);
  ScrollBar vs(form, Orientation::Vertical);
  ScrollBar hs(form, Orientation::Horizontal);
  PictureBox viewport(form, PictureBox::Kind::Viewport);
  Label lbl(form);
  viewport.setWidth(5760);
  viewport.setHeight(4005);
  hs.setTop(4005);
  hs.setWidth(5760);
  hs.setHeight(255);
  vs.setLeft(5760);
  vs.setWidth(255);
  vs.setHeight(4005);
  lbl.setTop(4260);
  lbl.setWidth(6015);
  lbl.setHeight(255);
  form.show();
  PumpMessages();
  const auto place = [](const auto& control) {
    RECT rect{};
    HWND window = WindowOf(control);
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  const RECT picture = place(viewport);
  const RECT horizontal = place(hs);
  const RECT vertical = place(vs);
  const RECT status = place(lbl);
  RECT client{};
  GetClientRect(GetParent(WindowOf(lbl)), &client);
  EXPECT_EQ(picture.right, vertical.left);
  EXPECT_EQ(picture.bottom, horizontal.top);
  EXPECT_EQ(vertical.bottom, horizontal.top);
  EXPECT_EQ(horizontal.right, vertical.left);
  EXPECT_EQ(horizontal.bottom, status.top);
  EXPECT_EQ(status.right, client.right);
  EXPECT_EQ(status.bottom, client.bottom);
  // And each reads back as it was written.
  EXPECT_EQ(hs.top(), 4005);
  EXPECT_EQ(hs.height(), 255);
  EXPECT_EQ(lbl.top(), 4260);
  EXPECT_EQ(lbl.width(), 6015);
  EXPECT_EQ(viewport.width(), 5760);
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

// A level switch releases the old picture before it loads the new one, which then takes
// the released memory when it fits there.
TEST(PictureBox, ReleasedPictureMemoryServesTheNextPicture) {
  const Fixtures fixtures;
  const void* first = nullptr;
  {
    const Picture picture = fixtures.load({64, 48, 0x102030});
    first = picture.native()->pixels.data();
  }
  const Picture smaller = fixtures.load({32, 40, 0x405060});
  EXPECT_EQ(smaller.native()->pixels.data(), first);
  // Its pixels are its own, not the released picture's, once its rows are decoded as a
  // drawing of them decodes them.
  smaller.native()->rest.need(0, smaller.height());
  EXPECT_EQ(smaller.native()->row(39)[31] & 0xFFFFFFu, PatternPixel(31, 39, 0x405060));
}

}  // namespace
