// The contract tests' driver for the Win32 backend: the messages the system sends a
// control for the user's input, on real windows under wine.

#include <windows.h>

#include <cmath>
#include <iterator>
#include <string>

#include "platform/internal/picture_pixels.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_form.h"
#include "tests/platform_any/driver.h"

namespace tolvarn::testing {

using platform::win32::WindowOf;

namespace {

// The program is DPI aware, as the viewer's manifest declares, so that on a high-DPI
// screen windows are placed in device pixels.
[[maybe_unused]] const bool kDpiAware = SetProcessDPIAware() != FALSE;

HWND cover = nullptr;

HWND BarWindow(const platform::ScrollBar& bar) { return WindowOf(bar); }

bool Vertical(HWND bar) { return (GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) != 0; }

int ArrowLength(HWND bar) { return GetSystemMetrics(Vertical(bar) ? SM_CYVSCROLL : SM_CXHSCROLL); }

int Length(HWND bar) {
  RECT client{};
  GetClientRect(bar, &client);
  return Vertical(bar) ? client.bottom : client.right;
}

// A point at `along` pixels from the bar's start, on its middle line.
LPARAM AtAlong(HWND bar, int along) {
  RECT client{};
  GetClientRect(bar, &client);
  return Vertical(bar) ? MAKELPARAM(client.right / 2, along) : MAKELPARAM(along, client.bottom / 2);
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return SIZE{client.right, client.bottom};
}

// The keys held, as the thread's key state holds them while a message is handled.
void HoldKeys(std::int16_t keys) {
  BYTE state[256] = {};
  state[VK_SHIFT] = (keys & platform::kShiftKey) != 0 ? 0x80 : 0;
  state[VK_CONTROL] = (keys & platform::kCtrlKey) != 0 ? 0x80 : 0;
  state[VK_MENU] = (keys & platform::kAltKey) != 0 ? 0x80 : 0;
  SetKeyboardState(state);
}

}  // namespace

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // As the program's own message loop does.
    if (platform::win32::HandleTabKey(message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void ShowAndActivate(platform::Form& form) {
  // The system pointer away in the screen's far corner, so that the window does not appear
  // under it: a move the test did not make would reach the window, as late as the X server
  // sends it. Wine moves the X pointer only when the position it holds changes, and another
  // wine prefix's program or another X client may have moved the X pointer since wine last
  // put it there: a step beside the corner first, so that the X pointer always moves, and
  // wine drops the pointer's events from before the move. Then the input queued so far is
  // handled, before the window can take any.
  const int right = GetSystemMetrics(SM_CXSCREEN) - 1;
  const int bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
  SetCursorPos(right - 1, bottom - 1);
  SetCursorPos(right, bottom);
  Pump();
  form.show();
  // The X server activates the window in its own time, if at all: without a window
  // manager it may not, and the focus within the window must not depend on it.
  for (int i = 0; i < 10 && GetForegroundWindow() != WindowOf(form); ++i) {
    Pump();
    Sleep(20);
  }
  Pump();
}

bool IsShown(const platform::Form& form) { return IsWindowVisible(WindowOf(form)) != FALSE; }

bool IsShown(const platform::Control& control) {
  return IsWindowVisible(WindowOf(control)) != FALSE;
}

void ResizeClient(const platform::Form& form, int width, int height) {
  HWND window = WindowOf(form);
  RECT outer{};
  GetWindowRect(window, &outer);
  const SIZE client = ClientSize(window);
  const int scale = DeviceScale();
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left - client.cx + width * scale,
               outer.bottom - outer.top - client.cy + height * scale, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
}

void ResizeOuterBy(const platform::Form& form, int dx, int dy) {
  HWND window = WindowOf(form);
  RECT outer{};
  GetWindowRect(window, &outer);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
               SWP_NOMOVE | SWP_NOZORDER);
  Pump();
}

int ClientWidth(const platform::Form& form) {
  return ClientSize(WindowOf(form)).cx / DeviceScale();
}

int ClientHeight(const platform::Form& form) {
  return ClientSize(WindowOf(form)).cy / DeviceScale();
}

void Minimise(const platform::Form& form) {
  ShowWindow(WindowOf(form), SW_MINIMIZE);
  Pump();
}

void Maximise(const platform::Form& form) {
  ShowWindow(WindowOf(form), SW_MAXIMIZE);
  Pump();
}

void Restore(const platform::Form& form) {
  ShowWindow(WindowOf(form), SW_RESTORE);
  Pump();
}

bool IsMaximised(const platform::Form& form) { return IsZoomed(WindowOf(form)) != FALSE; }

void Cover(const platform::Form& form) {
  RECT outer{};
  GetWindowRect(WindowOf(form), &outer);
  cover = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, outer.left,
                          outer.top, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                          nullptr, nullptr, nullptr);
  Pump();
}

void Uncover() {
  DestroyWindow(cover);
  cover = nullptr;
  Pump();
}

PixelRect PlaceOf(const platform::Control& control) {
  RECT place{};
  GetWindowRect(WindowOf(control), &place);
  MapWindowPoints(HWND_DESKTOP, GetParent(WindowOf(control)), reinterpret_cast<POINT*>(&place), 2);
  const int scale = DeviceScale();
  return {place.left / scale, place.top / scale, (place.right - place.left) / scale,
          (place.bottom - place.top) / scale};
}

void PressKey(const platform::Control& control, Key key) {
  static constexpr WPARAM kKeys[] = {VK_LEFT,  VK_RIGHT, VK_UP,   VK_DOWN,
                                     VK_PRIOR, VK_NEXT,  VK_HOME, VK_END};
  const WPARAM code = kKeys[static_cast<int>(key)];
  HWND window = WindowOf(control);
  SendMessageW(window, WM_KEYDOWN, code, 1);
  SendMessageW(window, WM_KEYUP, code, 1 | 0xC0000000);
  Pump();
}

void PressTab(bool backwards) {
  HoldKeys(backwards ? platform::kShiftKey : 0);
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
  PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 1 | 0xC0000000);
  Pump();
  HoldKeys(0);
}

bool HasFocus(const platform::Control& control) { return GetFocus() == WindowOf(control); }

void ClickBar(const platform::ScrollBar& bar, ScrollPart part) {
  HWND window = BarWindow(bar);
  const int arrow = ArrowLength(window);
  const int length = Length(window);
  const Span thumb = ThumbOf(bar);
  const int along[] = {arrow / 2, (arrow + thumb.first) / 2, (thumb.last + length - arrow) / 2,
                       length - arrow / 2};
  const LPARAM at = AtAlong(window, along[static_cast<int>(part)]);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(window, WM_LBUTTONUP, 0, at);
  Pump();
}

Span ThumbOf(const platform::ScrollBar& bar) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  GetScrollBarInfo(BarWindow(bar), OBJID_CLIENT, &info);
  return {info.xyThumbTop, info.xyThumbBottom - 1};
}

Span GrooveOf(const platform::ScrollBar& bar) {
  HWND window = BarWindow(bar);
  return {ArrowLength(window), Length(window) - ArrowLength(window) - 1};
}

// The control runs a loop of its own from the press to the release: the whole drag is
// queued first, for that loop to take.
void DragThumb(const platform::ScrollBar& bar, int pixels) {
  HWND window = BarWindow(bar);
  const Span thumb = ThumbOf(bar);
  const int start = (thumb.first + thumb.last) / 2;
  const int distance = pixels * DeviceScale();
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, AtAlong(window, start));
  for (int step = 1; step <= 10; ++step) {
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, AtAlong(window, start + distance * step / 10));
  }
  PostMessageW(window, WM_LBUTTONUP, 0, AtAlong(window, start + distance));
  Pump();
}

void ClickMenuItem(const platform::Form& form, const platform::MenuItemArray& items,
                   std::int16_t index) {
  const UINT command = GetMenuItemID(platform::win32::PopupOf(items), index);
  SendMessageW(WindowOf(form), WM_COMMAND, command, 0);
  Pump();
}

bool ShowsCheckMark(const platform::MenuItemArray& items, std::int16_t index) {
  const UINT state =
      GetMenuState(platform::win32::PopupOf(items), static_cast<UINT>(index), MF_BYPOSITION);
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

void SendPointer(const platform::PictureBox& box, const PointerInput& input) {
  static constexpr UINT kPresses[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr UINT kReleases[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  WPARAM flags = 0;
  flags |= (input.held & platform::kLeftButton) != 0 ? MK_LBUTTON : 0;
  flags |= (input.held & platform::kRightButton) != 0 ? MK_RBUTTON : 0;
  flags |= (input.held & platform::kMiddleButton) != 0 ? MK_MBUTTON : 0;
  flags |= (input.keys & platform::kShiftKey) != 0 ? MK_SHIFT : 0;
  flags |= (input.keys & platform::kCtrlKey) != 0 ? MK_CONTROL : 0;
  const int which = input.button == platform::kRightButton    ? 1
                    : input.button == platform::kMiddleButton ? 2
                                                              : 0;
  const UINT message = input.what == Pointer::Move    ? WM_MOUSEMOVE
                       : input.what == Pointer::Press ? kPresses[which]
                                                      : kReleases[which];
  const float scale = static_cast<float>(DeviceScale());
  const auto x = static_cast<std::int16_t>(std::lround(input.x * scale));
  const auto y = static_cast<std::int16_t>(std::lround(input.y * scale));
  HoldKeys(input.keys);
  SendMessageW(WindowOf(box), message, flags,
               MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  HoldKeys(0);
  Pump();
}

void TurnWheel(const platform::PictureBox& box, int down, int right, bool shift) {
  POINT at{10, 10};
  ClientToScreen(WindowOf(box), &at);
  const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
  const WPARAM keys = shift ? MK_SHIFT : 0;
  if (down != 0) {
    SendMessageW(WindowOf(box), WM_MOUSEWHEEL,
                 MAKEWPARAM(keys, static_cast<WORD>(static_cast<std::int16_t>(-down))), where);
  }
  if (right != 0) {
    SendMessageW(WindowOf(box), WM_MOUSEHWHEEL,
                 MAKEWPARAM(keys, static_cast<WORD>(static_cast<std::int16_t>(right))), where);
  }
  Pump();
}

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) {
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  }
  return utf8;
}

BOOL CALLBACK CountButton(HWND child, LPARAM count) {
  wchar_t type[16] = {};
  GetClassNameW(child, type, static_cast<int>(std::size(type)));
  if (lstrcmpiW(type, L"Button") == 0) {
    ++*reinterpret_cast<int*>(count);
  }
  return TRUE;
}

BOOL CALLBACK FindIcon(HWND child, LPARAM icon) {
  if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    *reinterpret_cast<HICON*>(icon) =
        reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  }
  return TRUE;
}

// The system's shared information icon, at whichever size the box asked for.
bool IsInformationIcon(HICON icon) {
  const auto shared = [](int flags) {
    return static_cast<HICON>(
        LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, 0, 0, flags | LR_SHARED));
  };
  return icon != nullptr && (icon == LoadIconW(nullptr, IDI_INFORMATION) ||
                             icon == shared(LR_DEFAULTSIZE) || icon == shared(0));
}

std::vector<BoxSeen>* watched = nullptr;
// The box last closed, which its closing message may not have reached yet.
HWND closing = nullptr;

BOOL CALLBACK ReadBox(HWND window, LPARAM) {
  wchar_t type[16] = {};
  GetClassNameW(window, type, static_cast<int>(std::size(type)));
  if (lstrcmpW(type, L"#32770") != 0 || !IsWindowVisible(window) || window == closing) {
    return TRUE;
  }
  wchar_t text[1024] = {};
  BoxSeen seen{};
  GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  seen.title = Utf8(text);
  // The box's text is its static control 0xFFFF.
  GetDlgItemTextW(window, 0xFFFF, text, static_cast<int>(std::size(text)));
  seen.text = Utf8(text);
  HICON icon = nullptr;
  EnumChildWindows(window, &FindIcon, reinterpret_cast<LPARAM>(&icon));
  seen.information = IsInformationIcon(icon);
  EnumChildWindows(window, &CountButton, reinterpret_cast<LPARAM>(&seen.buttons));
  HWND owner = GetWindow(window, GW_OWNER);
  seen.ownerDisabled = owner != nullptr && IsWindowEnabled(owner) == FALSE;
  watched->push_back(seen);
  closing = window;
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

// Runs in any message loop of the thread, the box's own included.
void CALLBACK SweepBoxes(HWND, UINT, UINT_PTR, DWORD) {
  if (watched != nullptr) {
    EnumThreadWindows(GetCurrentThreadId(), &ReadBox, 0);
  }
}

}  // namespace

struct BoxWatcher::Native {
  UINT_PTR timer = 0;
};

BoxWatcher::BoxWatcher() : native_(std::make_unique<Native>()) {
  watched = &seen_;
  native_->timer = SetTimer(nullptr, 0, 20, &SweepBoxes);
}

BoxWatcher::~BoxWatcher() {
  KillTimer(nullptr, native_->timer);
  watched = nullptr;
  closing = nullptr;
}

const void* PixelMemoryOf(const platform::Picture& picture) {
  return picture.native()->pixels.data();
}

int DeviceScale() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return static_cast<int>(std::lround(dpi / 96.0));
}

float PointerStep() { return 1.0f / static_cast<float>(DeviceScale()); }

std::uint32_t CanvasBackground(const platform::PictureBox&) {
  const COLORREF colour = GetSysColor(COLOR_BTNFACE);
  return static_cast<std::uint32_t>(GetRValue(colour)) << 16 |
         static_cast<std::uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
}

std::vector<std::uint32_t> ShownInner(const platform::PictureBox& box) {
  HWND window = WindowOf(box);
  const SIZE size = ClientSize(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, size.cx, size.cy, screen, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<std::uint32_t> pixels;
  const auto* shown = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < size.cx * size.cy; ++i) {
    pixels.push_back(shown[i] & 0xFFFFFFu);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return pixels;
}

}  // namespace tolvarn::testing
