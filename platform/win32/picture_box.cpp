#include "platform/picture_box.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "catalogue/fatal_error.h"
#include "platform/form.h"
#include "platform/internal/canvas_growth.h"
#include "platform/internal/canvas_pixel.h"
#include "platform/internal/device_pixels.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/internal/picture_drawing.h"
#include "platform/internal/picture_pixels.h"
#include "platform/internal/picture_reach.h"
#include "platform/internal/staged_rows.h"
#include "platform/internal/wheel_notches.h"
#include "platform/scroll_bar.h"
#include "platform/win32/device_scale.h"
#include "platform/win32/win32_access.h"

namespace tolvarn::platform {

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"TolvarnPictureBox";
// The viewport's sunken edge, in logical pixels.
constexpr int kBorder = 2;
// The timer that decodes the rows a first view left.
constexpr UINT_PTR kDecodeRestTimer = 1;

std::int16_t KeyState(WPARAM flags) {
  std::int16_t state = 0;
  if ((flags & MK_SHIFT) != 0) {
    state = static_cast<std::int16_t>(state | kShiftKey);
  }
  if ((flags & MK_CONTROL) != 0) {
    state = static_cast<std::int16_t>(state | kCtrlKey);
  }
  if (GetKeyState(VK_MENU) < 0) {
    state = static_cast<std::int16_t>(state | kAltKey);
  }
  return state;
}

std::int16_t ButtonsHeld(WPARAM flags) {
  std::int16_t held = 0;
  if ((flags & MK_LBUTTON) != 0) {
    held = static_cast<std::int16_t>(held | kLeftButton);
  }
  if ((flags & MK_RBUTTON) != 0) {
    held = static_cast<std::int16_t>(held | kRightButton);
  }
  if ((flags & MK_MBUTTON) != 0) {
    held = static_cast<std::int16_t>(held | kMiddleButton);
  }
  return held;
}

bool AnyButtonDown() {
  return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0;
}

// The window-background colour as a DIB pixel, 0x00RRGGBB.
std::uint32_t BackgroundPixel() {
  const COLORREF colour = GetSysColor(COLOR_BTNFACE);
  return static_cast<std::uint32_t>(GetRValue(colour)) << 16 |
         static_cast<std::uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
}

// A 32-bit top-down DIB section in a memory DC of its own: the viewport's persistent
// drawing, in device pixels.
class Canvas {
 public:
  Canvas() = default;
  ~Canvas() { release(); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  HDC dc() const { return dc_; }
  std::uint32_t* row(int y) const {
    return bits_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }

  // Grows to at least the given size; the new part takes the background colour and the
  // drawing so far stays where it was.
  void cover(int needWidth, int needHeight) {
    if (needWidth <= width_ && needHeight <= height_) {
      return;
    }
    const auto [width, height] = GrownCanvas({width_, height_}, {needWidth, needHeight});
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = bitmap != nullptr ? CreateCompatibleDC(nullptr) : nullptr;
    if (dc == nullptr) {
      if (bitmap != nullptr) {
        DeleteObject(bitmap);
      }
      throw NoRoomForCanvas({width, height});
    }
    GdiFlush();
    auto* grown = static_cast<std::uint32_t*>(bits);
    const std::uint32_t background = BackgroundPixel();
    for (int y = 0; y < height; ++y) {
      std::uint32_t* line = grown + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      int kept = 0;
      if (y < height_) {
        kept = width_;
        std::memcpy(line, row(y), sizeof(std::uint32_t) * static_cast<std::size_t>(kept));
      }
      std::fill(line + kept, line + width, background);
    }
    release();
    dc_ = dc;
    bitmap_ = bitmap;
    original_ = SelectObject(dc_, bitmap_);
    bits_ = grown;
    width_ = width;
    height_ = height;
  }

 private:
  void release() {
    if (dc_ != nullptr) {
      SelectObject(dc_, original_);
      DeleteDC(dc_);
      DeleteObject(bitmap_);
    }
    dc_ = nullptr;
    bitmap_ = nullptr;
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ original_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

// The window of a picture box. A viewport shows its canvas inside a sunken client edge
// of 2 pixels and reports the pointer; a holder is a hidden window that keeps a picture.
class PictureBoxWindow {
 public:
  PictureBoxWindow(HWND window, PictureBox::Kind kind) : window_(window), kind_(kind) {
    // The edge was measured while the window was being created, before this state was
    // there; the window is 0 by 0 pixels then, and every move of it measures the edge again.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~PictureBoxWindow() { SetWindowLongPtrW(window_, GWLP_USERDATA, 0); }
  PictureBoxWindow(const PictureBoxWindow&) = delete;
  PictureBoxWindow& operator=(const PictureBoxWindow&) = delete;

  static HWND create(PictureBox::Kind kind, HWND parent);

  Picture picture;
  MouseHandler mouseMove;
  MouseHandler mouseDown;

  // The bars that the mouse wheel over the box steps.
  void scrollWithWheel(HWND horizontal, HWND vertical) {
    wheel_[0].bar = horizontal;
    wheel_[1].bar = vertical;
  }

  int innerWidth() const { return toLogical(inner().right); }
  int innerHeight() const { return toLogical(inner().bottom); }

  void paint(const Picture::Native& picture, float x, float y) {
    const RECT client = inner();
    const int innerWidth = client.right;
    const int innerHeight = client.bottom;
    canvas_.cover(innerWidth, innerHeight);
    if (!PictureCanShow(innerWidth, innerHeight, x, y)) {
      return;
    }
    picture.rest.needShown(y, innerHeight / scale_);
    GdiFlush();
    const DeviceAxis axis{scale_, 0, 0};
    DrawPicture({picture.row(0), picture.width, picture.width, picture.height},
                {canvas_.row(0), canvas_.width(), canvas_.width(), canvas_.height()}, innerWidth,
                innerHeight, x, y, axis, axis);
    InvalidateRect(window_, nullptr, FALSE);
  }

  std::uint32_t canvasPixel(int x, int y) const {
    CheckCanvasPixel(x, y, innerWidth(), innerHeight());
    const int deviceX = static_cast<int>(std::floor(x * scale_));
    const int deviceY = static_cast<int>(std::floor(y * scale_));
    if (deviceX >= canvas_.width() || deviceY >= canvas_.height()) {
      return BackgroundPixel();
    }
    GdiFlush();
    return canvas_.row(deviceY)[deviceX] & 0xFFFFFFu;
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  // The drawing area in device pixels: the client area, which is empty where the window is
  // too small for its edge.
  RECT inner() const {
    RECT client{};
    GetClientRect(window_, &client);
    if (kind_ == PictureBox::Kind::Viewport) {
      RECT outer{};
      GetWindowRect(window_, &outer);
      const int edgeX = 2 * (GetSystemMetrics(SM_CXEDGE) + extraEdge());
      const int edgeY = 2 * (GetSystemMetrics(SM_CYEDGE) + extraEdge());
      client.right = std::max(0L, std::min<LONG>(client.right, outer.right - outer.left - edgeX));
      client.bottom = std::max(0L, std::min<LONG>(client.bottom, outer.bottom - outer.top - edgeY));
    }
    return client;
  }
  int toLogical(int devicePixels) const {
    return std::max(0, static_cast<int>(std::floor(devicePixels / scale_)));
  }
  // What a pointer in that device pixel of the client area reports.
  float logical(int devicePixels) const {
    return PointerPosition(DeviceAxis{scale_, 0, 0}, devicePixels);
  }

  void onPaint();
  // The system's client edge is 2 device pixels at every scale; on a high-DPI screen the
  // viewport widens it to 2 logical pixels and draws each of its lines that much thicker.
  int extraEdge() const;
  void insetClient(RECT& client) const;
  void paintEdge() const;
  void onPress(std::int16_t button, WPARAM wParam, LPARAM lParam);

  // Turns the wheel into arrow steps of one bar, exactly as clicks on its arrows: three
  // a notch, each with the bar's change notification. Turns of less than a notch add up;
  // a turn back starts afresh.
  struct WheelAxis {
    HWND bar = nullptr;
    WheelNotches notches;  // toward the bottom or right, in WHEEL_DELTA units

    void turn(int delta, bool horizontal) {
      const int turned = notches.turn(delta);
      const WPARAM step = turned > 0 ? SB_LINEDOWN : SB_LINEUP;
      for (int i = 0; i < kArrowStepsPerNotch * std::abs(turned); ++i) {
        SendMessageW(GetParent(bar), horizontal ? WM_HSCROLL : WM_VSCROLL, step,
                     reinterpret_cast<LPARAM>(bar));
      }
    }
  };

  HWND window_;
  PictureBox::Kind kind_;
  WheelAxis wheel_[2];
  double scale_ = win32::DeviceScale();
  Canvas canvas_;
};

HWND PictureBoxWindow::create(PictureBox::Kind kind, HWND parent) {
  static const bool registered = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = &PictureBoxWindow::procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.lpszClassName = kClassName;
    return RegisterClassExW(&type) != 0;
  }();
  if (!registered) {
    throw FatalError(ErrorKind::OutOfMemory, "the picture box's window class cannot be registered");
  }
  const bool viewport = kind == PictureBox::Kind::Viewport;
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (viewport ? WS_VISIBLE | WS_TABSTOP : 0);
  HWND window = CreateWindowExW(viewport ? WS_EX_CLIENTEDGE : 0, kClassName, L"", style, 0, 0, 0, 0,
                                parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) {
    throw FatalError(ErrorKind::OutOfMemory, "a picture box's window cannot be created");
  }
  return window;
}

LRESULT CALLBACK PictureBoxWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  auto* box = reinterpret_cast<PictureBoxWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (box == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return box->handle(message, wParam, lParam);
}

LRESULT PictureBoxWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_NCCALCSIZE:
      if (extraEdge() > 0) {
        const LRESULT result = DefWindowProcW(window_, message, wParam, lParam);
        insetClient(wParam != FALSE ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                    : *reinterpret_cast<RECT*>(lParam));
        return result;
      }
      break;
    case WM_NCPAINT:
      if (extraEdge() > 0) {
        paintEdge();
        return 0;
      }
      break;
    case WM_PAINT:
      onPaint();
      return 0;
    case WM_TIMER:
      if (wParam == kDecodeRestTimer) {
        KillTimer(window_, kDecodeRestTimer);
        Notify(kDecodeRestNotification, std::function<void()>(&DecodeWaitingRows));
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      Notify(kMouseMoveNotification, mouseMove, ButtonsHeld(wParam), KeyState(wParam),
             logical(GET_X_LPARAM(lParam)), logical(GET_Y_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONDOWN:
      onPress(kLeftButton, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      onPress(kRightButton, wParam, lParam);
      return 0;
    case WM_MBUTTONDOWN:
      onPress(kMiddleButton, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // A sideways tilt turns toward the right; a forward turn scrolls toward the top.
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      const bool sideways =
          message == WM_MOUSEHWHEEL || (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0;
      WheelAxis& axis = wheel_[sideways ? 0 : 1];
      if (axis.bar == nullptr) {
        return DefWindowProcW(window_, message, wParam, lParam);
      }
      axis.turn(message == WM_MOUSEHWHEEL ? delta : -delta, sideways);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (ButtonsHeld(wParam) == 0 && GetCapture() == window_) {
        ReleaseCapture();
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

int PictureBoxWindow::extraEdge() const {
  if (kind_ != PictureBox::Kind::Viewport) {
    return 0;
  }
  const int wanted = static_cast<int>(std::lround(kBorder * scale_));
  return std::max(0, wanted - GetSystemMetrics(SM_CXEDGE));
}

void PictureBoxWindow::insetClient(RECT& client) const {
  const int extra = extraEdge();
  client.left += extra;
  client.top += extra;
  client.right = std::max(client.left, client.right - extra);
  client.bottom = std::max(client.top, client.bottom - extra);
}

void PictureBoxWindow::paintEdge() const {
  HDC dc = GetWindowDC(window_);
  RECT outer{};
  GetWindowRect(window_, &outer);
  RECT line{0, 0, outer.right - outer.left, outer.bottom - outer.top};
  const int thickness = static_cast<int>(std::lround(scale_));
  for (const UINT part : {BDR_SUNKENOUTER, BDR_SUNKENINNER}) {
    for (int i = 0; i < thickness && line.left < line.right && line.top < line.bottom; ++i) {
      DrawEdge(dc, &line, part, BF_RECT | BF_ADJUST);
    }
  }
  ReleaseDC(window_, dc);
}

void PictureBoxWindow::onPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window_, &paint);
  const RECT client = inner();
  const int shownWidth = std::min<int>(client.right, canvas_.width());
  const int shownHeight = std::min<int>(client.bottom, canvas_.height());
  if (shownWidth > 0 && shownHeight > 0) {
    BitBlt(dc, 0, 0, shownWidth, shownHeight, canvas_.dc(), 0, 0, SRCCOPY);
  }
  HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);
  const RECT right{shownWidth, 0, client.right, client.bottom};
  const RECT below{0, shownHeight, shownWidth, client.bottom};
  if (right.left < right.right) {
    FillRect(dc, &right, background);
  }
  if (below.top < below.bottom) {
    FillRect(dc, &below, background);
  }
  EndPaint(window_, &paint);
  // Rows of a picture that no view needed yet are decoded once this frame is out, before
  // anything else can show them. A timer's message comes only when no paint is due, and
  // waiting for it lets the frame reach the screen first.
  if (RowsWait()) {
    SetTimer(window_, kDecodeRestTimer, USER_TIMER_MINIMUM, nullptr);
  }
}

void PictureBoxWindow::onPress(std::int16_t button, WPARAM wParam, LPARAM lParam) {
  if (kind_ == PictureBox::Kind::Viewport) {
    SetFocus(window_);
  }
  Notify(kMousePressNotification, mouseDown, button, KeyState(wParam),
         logical(GET_X_LPARAM(lParam)), logical(GET_Y_LPARAM(lParam)));
  // Moves while a button is held are reported even outside the box. A handler that ran a
  // modal loop (the message box) may have seen the button go up already; holding the
  // pointer then would keep it from every other window.
  if (AnyButtonDown()) {
    SetCapture(window_);
  }
}

}  // namespace win32

struct PictureBox::Impl {
  win32::PictureBoxWindow box;
};

PictureBox::PictureBox(Form& form, Kind kind)
    : Control(std::make_unique<Native>(
          Native{win32::PictureBoxWindow::create(kind, win32::ClientAreaOf(form))})),
      impl_(new Impl{{win32::WindowOf(*this), kind}}) {}

PictureBox::~PictureBox() = default;

int PictureBox::innerWidth() const { return impl_->box.innerWidth(); }
int PictureBox::innerHeight() const { return impl_->box.innerHeight(); }

void PictureBox::setPicture(Picture picture) { impl_->box.picture = std::move(picture); }

const Picture& PictureBox::picture() const { return impl_->box.picture; }

void PictureBox::paintPicture(const Picture& picture, float x, float y) {
  if (const Picture::Native* pixels = picture.native()) {
    impl_->box.paint(*pixels, x, y);
  }
}

std::uint32_t PictureBox::canvasPixel(int x, int y) const { return impl_->box.canvasPixel(x, y); }

void PictureBox::onMouseMove(MouseHandler handler) { impl_->box.mouseMove = std::move(handler); }

void PictureBox::onMouseDown(MouseHandler handler) { impl_->box.mouseDown = std::move(handler); }

void PictureBox::scrollWithWheel(ScrollBar& horizontal, ScrollBar& vertical) {
  impl_->box.scrollWithWheel(win32::WindowOf(horizontal), win32::WindowOf(vertical));
}

}  // namespace tolvarn::platform
