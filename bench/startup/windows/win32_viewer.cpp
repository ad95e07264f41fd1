// The like-for-like Win32 anchor: the viewer's window built the plain way. A top-level
// window with the viewer's caption and its two menus (an empty File menu, a Level menu of six
// radio items), a viewport that shows the level 1:1 by BitBlt with a scroll bar control below
// it and one at its right, and a STATIC status line under them; LoadImage reads lev0.bmp from
// the working folder before the window shows, and choosing a level loads that level's file.
// It has the viewer's manifest and set-up of the common controls, so the look the viewer asks
// for (version 6 of the common controls) costs the same in both. Runs until closed.
//
// Built twice: win32_viewer.exe as it stands, and win32_plain_viewer.exe (TOLVARN_PLAIN), the
// floor of such a program: no manifest, no common controls, and the viewport's own window
// scroll bars in place of the two controls.

#include <windows.h>
#ifndef TOLVARN_PLAIN
// After windows.h, which it needs.
#include <commctrl.h>
#endif

#include <algorithm>
#include <string>

namespace {

constexpr int kLevels = 6;
constexpr int kFirstLevelCommand = 100;
constexpr int kClientWidth = 761;
constexpr int kClientHeight = 529;
constexpr int kStatusHeight = 17;
// The viewer's bars, 17 pixels thick.
constexpr int kBarThickness = 17;

HBITMAP picture = nullptr;
SIZE pictureSize{};
HWND viewport = nullptr;
HWND status = nullptr;

// A scroll bar: a control of its own (SB_CTL), or one of the viewport's window bars.
struct Bar {
  HWND window = nullptr;
  int which = SB_CTL;
};
Bar horizontal;
Bar vertical;

bool LoadLevel(int level) {
  const std::wstring file = L"lev" + std::to_wstring(level) + L".bmp";
  auto* loaded = static_cast<HBITMAP>(
      LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (loaded == nullptr) {
    return false;
  }
  if (picture != nullptr) {
    DeleteObject(picture);
  }
  picture = loaded;
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  pictureSize = {info.bmWidth, info.bmHeight};
  return true;
}

void SetBars() {
  RECT client{};
  GetClientRect(viewport, &client);
  SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  bar.nMax = pictureSize.cx - 1;
  bar.nPage = static_cast<UINT>(client.right);
  SetScrollInfo(horizontal.window, horizontal.which, &bar, TRUE);
  bar.nMax = pictureSize.cy - 1;
  bar.nPage = static_cast<UINT>(client.bottom);
  SetScrollInfo(vertical.window, vertical.which, &bar, TRUE);
}

void Scroll(const Bar& bar, WPARAM request) {
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(bar.window, bar.which, &info);
  const int last = info.nMax - static_cast<int>(info.nPage) + 1;
  int position = info.nPos;
  switch (LOWORD(request)) {
    case SB_LINEUP:
      position -= 16;
      break;
    case SB_LINEDOWN:
      position += 16;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
      position = info.nTrackPos;
      break;
    default:
      break;
  }
  info.fMask = SIF_POS;
  info.nPos = std::clamp(position, 0, std::max(last, 0));
  SetScrollInfo(bar.window, bar.which, &info, TRUE);
  InvalidateRect(viewport, nullptr, FALSE);
}

// A bar's steps come to the window of a window bar, and to the parent of a bar control.
bool Scrolled(UINT message, WPARAM wParam) {
  if (message != WM_HSCROLL && message != WM_VSCROLL) {
    return false;
  }
  Scroll(message == WM_HSCROLL ? horizontal : vertical, wParam);
  return true;
}

LRESULT CALLBACK ViewportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC target = BeginPaint(window, &paint);
      HDC source = CreateCompatibleDC(target);
      HGDIOBJ old = SelectObject(source, picture);
      const int left = GetScrollPos(horizontal.window, horizontal.which);
      const int top = GetScrollPos(vertical.window, vertical.which);
      const RECT& area = paint.rcPaint;
      BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, source,
             area.left + left, area.top + top, SRCCOPY);
      SelectObject(source, old);
      DeleteDC(source);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return Scrolled(message, wParam) ? 0 : DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const int width = LOWORD(lParam);
      const int height = HIWORD(lParam);
      const int above = std::max(height - kStatusHeight, 0);
#ifdef TOLVARN_PLAIN
      MoveWindow(viewport, 0, 0, width, above, TRUE);
#else
      const int viewportWidth = std::max(width - kBarThickness, 0);
      const int viewportHeight = std::max(above - kBarThickness, 0);
      MoveWindow(viewport, 0, 0, viewportWidth, viewportHeight, TRUE);
      MoveWindow(horizontal.window, 0, viewportHeight, viewportWidth, kBarThickness, TRUE);
      MoveWindow(vertical.window, viewportWidth, 0, kBarThickness, viewportHeight, TRUE);
#endif
      MoveWindow(status, 0, height - kStatusHeight, width, kStatusHeight, TRUE);
      SetBars();
      return 0;
    }
    case WM_COMMAND: {
      const int level = LOWORD(wParam) - kFirstLevelCommand;
      if (level >= 0 && level < kLevels && LoadLevel(level)) {
        CheckMenuRadioItem(GetMenu(window), kFirstLevelCommand, kFirstLevelCommand + kLevels - 1,
                           LOWORD(wParam), MF_BYCOMMAND);
        SetBars();
        InvalidateRect(viewport, nullptr, FALSE);
      }
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return Scrolled(message, wParam) ? 0 : DefWindowProcW(window, message, wParam, lParam);
  }
}

HMENU Menus() {
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"&File");
  HMENU levels = CreatePopupMenu();
  const wchar_t* const names[kLevels] = {
      L"Level 0 (main world)",    L"Level 1", L"Level 2", L"Level 3", L"Level 4",
      L"Level 5 (Gargoyle world)"};
  for (int level = 0; level < kLevels; ++level) {
    AppendMenuW(levels, MF_STRING, kFirstLevelCommand + level, names[level]);
  }
  CheckMenuRadioItem(levels, 0, kLevels - 1, 0, MF_BYPOSITION);
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(levels), L"&Level");
  return bar;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
#ifndef TOLVARN_PLAIN
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
  InitCommonControlsEx(&controls);
#endif
  if (!LoadLevel(0)) {
    MessageBoxW(nullptr, L"lev0.bmp did not load", L"win32_viewer", MB_OK | MB_ICONERROR);
    return 1;
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"Win32AnchorWindow";
  RegisterClassW(&windowClass);
  windowClass.lpfnWndProc = ViewportProc;
  windowClass.hbrBackground = nullptr;
  windowClass.lpszClassName = L"Win32AnchorViewport";
  RegisterClassW(&windowClass);

  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, style, TRUE);
  HWND window = CreateWindowExW(
      0, L"Win32AnchorWindow",
      L"Tolvarn teleport location tool (2008, Tolvarn map tools, example.org/tolvarn)", style,
      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
      Menus(), instance, nullptr);
#ifdef TOLVARN_PLAIN
  viewport = CreateWindowExW(0, L"Win32AnchorViewport", nullptr,
                             WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 0, 0, window,
                             nullptr, instance, nullptr);
  horizontal = {viewport, SB_HORZ};
  vertical = {viewport, SB_VERT};
#else
  viewport = CreateWindowExW(0, L"Win32AnchorViewport", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                             window, nullptr, instance, nullptr);
  for (Bar* bar : {&horizontal, &vertical}) {
    bar->window = CreateWindowExW(
        0, L"SCROLLBAR", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (bar == &horizontal ? SBS_HORZ : SBS_VERT), 0, 0, 0, 0,
        window, nullptr, instance, nullptr);
  }
#endif
  status = CreateWindowExW(0, L"STATIC", L"(Unnamed area) 0, 0, 0 ", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                           0, window, nullptr, instance, nullptr);
  SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               FALSE);
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
