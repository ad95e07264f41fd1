#include "platform/scroll_bar.h"

#include <windows.h>

#include "catalogue/fatal_error.h"
#include "platform/form.h"
#include "platform/internal/bar_behaviour.h"
#include "platform/win32/device_scale.h"
#include "platform/win32/win32_access.h"

namespace tolvarn::platform {

namespace win32 {

namespace {

HWND CreateBar(Orientation orientation, HWND parent) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS |
                      (orientation == Orientation::Horizontal ? SBS_HORZ : SBS_VERT);
  HWND bar = CreateWindowExW(0, L"SCROLLBAR", L"", style, 0, 0, 0, 0, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (bar == nullptr) {
    throw FatalError(ErrorKind::OutOfMemory, "a scroll bar's window cannot be created");
  }
  return bar;
}

}  // namespace

// Holds the bar's own 16-bit range and value over a native SCROLLBAR control, which holds
// the native ones (see BarRange). The control reports its user's steps to its parent, the
// form, which hands them back to the control (see the form's WM_HSCROLL); the bar's own
// window procedure, in front of the control's, takes them there. The bar's state hangs on
// the window's user data: the system's subclassing keeps it in a window property, which
// costs a look-up on every message.
class Bar {
 public:
  Bar(HWND window, bool horizontal) : window_(window), horizontal_(horizontal) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    control_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Bar::procedure)));
    sync();
  }
  ~Bar() {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control_));
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  }
  Bar(const Bar&) = delete;
  Bar& operator=(const Bar&) = delete;

  BarBehaviour behaviour{[this] { sync(); }};

 private:
  // The control's range, thumb size and position follow the bar's own. The thumb is a
  // page long, so the control's top end lies a page less one past the highest value.
  void sync() const {
    const BarRange& range = behaviour.range;
    const int page = behaviour.page;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = range.nativeLow();
    info.nMax = range.nativeHigh() + page - 1;
    info.nPage = static_cast<UINT>(page);
    info.nPos = range.toNative(range.current);
    // A bar that waits for a paint is drawn whole in its new state then; drawn now as well,
    // it would be drawn twice.
    const bool paintDue = GetUpdateRect(window_, nullptr, FALSE) != FALSE;
    SetScrollInfo(window_, SB_CTL, &info, !paintDue);
    if (paintDue) {
      InvalidateRect(window_, nullptr, TRUE);
    }
  }

  void resized(int deviceLength) {
    behaviour.resized(static_cast<int>(deviceLength / win32::DeviceScale()));
  }

  // A step of the user's: an arrow or page click, a key, or the end of a thumb drag. The
  // drag itself moves only the control's thumb.
  void scrolled(int request) {
    switch (request) {
      case SB_LINEUP:
        behaviour.step(BarStep::ArrowBack);
        break;
      case SB_LINEDOWN:
        behaviour.step(BarStep::ArrowForward);
        break;
      case SB_PAGEUP:
        behaviour.step(BarStep::PageBack);
        break;
      case SB_PAGEDOWN:
        behaviour.step(BarStep::PageForward);
        break;
      case SB_TOP:
        behaviour.step(BarStep::Home);
        break;
      case SB_BOTTOM:
        behaviour.step(BarStep::End);
        break;
      case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(window_, SB_CTL, &info);
        behaviour.dropped(info.nTrackPos);
        break;
      }
      default:
        break;
    }
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* bar = reinterpret_cast<Bar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_HSCROLL:
      case WM_VSCROLL:
        if (message == (bar->horizontal_ ? WM_HSCROLL : WM_VSCROLL) &&
            reinterpret_cast<HWND>(lParam) == window) {
          bar->scrolled(LOWORD(wParam));
          return 0;
        }
        break;
      case WM_SIZE:
        bar->resized(bar->horizontal_ ? LOWORD(lParam) : HIWORD(lParam));
        break;
      case WM_LBUTTONDOWN:
        // A click gives the bar the focus, as the Tab key does.
        SetFocus(window);
        break;
      default:
        break;
    }
    return CallWindowProcW(bar->control_, window, message, wParam, lParam);
  }

  HWND window_;
  WNDPROC control_ = nullptr;
  bool horizontal_;
};

}  // namespace win32

struct ScrollBar::Impl {
  win32::Bar bar;
};

ScrollBar::ScrollBar(Form& form, Orientation orientation)
    : Control(std::make_unique<Native>(
          Native{win32::CreateBar(orientation, win32::ClientAreaOf(form))})),
      impl_(new Impl{{win32::WindowOf(*this), orientation == Orientation::Horizontal}}) {}

ScrollBar::~ScrollBar() = default;

BarBehaviour& ScrollBar::behaviour() const { return impl_->bar.behaviour; }

}  // namespace tolvarn::platform
