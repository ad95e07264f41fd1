#include "platform/scroll_bar.h"

// commctrl.h builds on windows.h.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>

#include "catalogue/fatal_error.h"
#include "platform/form.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/win32/device_scale.h"
#include "platform/win32/win32_access.h"

namespace tolvarn::platform {

namespace detail {

namespace {

// An arrow step of 16 map pixels (four tiles); a page is the bar's length, less two arrow
// steps of overlap, so that a page step on a 1:1 map keeps a strip of the view in sight.
constexpr int kArrowStep = 16;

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

// Holds the bar's own 16-bit range and value over a native SCROLLBAR control. The control
// cannot hold a range whose maximum lies below its minimum, so a reversed bar keeps the
// negated range and value in the control: its thumb is then at the left or top at the
// minimum and moves toward the maximum. The control reports its user's steps to its
// parent, so the bar listens on the parent for the messages that name it.
class Bar {
 public:
  Bar(HWND window, bool horizontal) : window_(window), horizontal_(horizontal) {
    parent_ = GetParent(window_);
    SetWindowSubclass(parent_, &Bar::ParentProcedure, Id(), reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(window_, &Bar::BarProcedure, Id(), reinterpret_cast<DWORD_PTR>(this));
    Sync();
  }
  ~Bar() {
    RemoveWindowSubclass(window_, &Bar::BarProcedure, Id());
    RemoveWindowSubclass(parent_, &Bar::ParentProcedure, Id());
  }
  Bar(const Bar&) = delete;
  Bar& operator=(const Bar&) = delete;

  std::int16_t minimum = 0;
  std::int16_t maximum = 0;
  std::int16_t current = 0;
  std::function<void()> change;

  // Clamps to the range; raises the change notification when the value moves.
  void SetValue(int value) {
    const std::int16_t clamped = Clamp(value);
    if (clamped == current) {
      return;
    }
    current = clamped;
    Sync();
    Notify("change", change);
  }

  void SetMax(std::int16_t max) {
    maximum = max;
    const std::int16_t old = current;
    current = Clamp(current);
    Sync();
    if (current != old) {
      Notify("change", change);
    }
  }

 private:
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
  bool Reversed() const { return maximum < minimum; }
  int ToNative(int value) const { return Reversed() ? -value : value; }
  int FromNative(int native) const { return Reversed() ? -native : native; }
  int NativeLow() const { return std::min(ToNative(minimum), ToNative(maximum)); }
  int NativeHigh() const { return std::max(ToNative(minimum), ToNative(maximum)); }

  std::int16_t Clamp(int value) const {
    const int low = std::min(minimum, maximum);
    const int high = std::max(minimum, maximum);
    return static_cast<std::int16_t>(std::clamp(value, low, high));
  }

  // The control's range, thumb size and position follow the bar's own. The thumb is a
  // page long, so the control's top end lies a page less one past the highest value.
  void Sync() const {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = NativeLow();
    info.nMax = NativeHigh() + page_ - 1;
    info.nPage = static_cast<UINT>(page_);
    info.nPos = ToNative(current);
    SetScrollInfo(window_, SB_CTL, &info, TRUE);
  }

  void Resized(int deviceLength) {
    const int length = static_cast<int>(deviceLength / win32::DeviceScale());
    page_ = std::max(kArrowStep, length - 2 * kArrowStep);
    Sync();
  }

  // A step of the user's: an arrow or page click, a key, or the end of a thumb drag. The
  // drag itself moves only the control's thumb.
  void Scrolled(int request) {
    const int native = ToNative(current);
    switch (request) {
      case SB_LINEUP:
        SetValue(FromNative(native - kArrowStep));
        break;
      case SB_LINEDOWN:
        SetValue(FromNative(native + kArrowStep));
        break;
      case SB_PAGEUP:
        SetValue(FromNative(native - page_));
        break;
      case SB_PAGEDOWN:
        SetValue(FromNative(native + page_));
        break;
      case SB_TOP:
        SetValue(FromNative(NativeLow()));
        break;
      case SB_BOTTOM:
        SetValue(FromNative(NativeHigh()));
        break;
      case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(window_, SB_CTL, &info);
        SetValue(FromNative(info.nTrackPos));
        // The value may be the one held before the drag: the thumb goes back to it.
        Sync();
        break;
      }
      default:
        break;
    }
  }

  static LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR /*id*/, DWORD_PTR data) {
    auto* bar = reinterpret_cast<Bar*>(data);
    const UINT expected = bar->horizontal_ ? WM_HSCROLL : WM_VSCROLL;
    if (message == expected && reinterpret_cast<HWND>(lParam) == bar->window_) {
      bar->Scrolled(LOWORD(wParam));
      return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }

  static LRESULT CALLBACK BarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR /*id*/, DWORD_PTR data) {
    auto* bar = reinterpret_cast<Bar*>(data);
    switch (message) {
      case WM_SIZE:
        bar->Resized(bar->horizontal_ ? LOWORD(lParam) : HIWORD(lParam));
        break;
      case WM_LBUTTONDOWN:
        // A click gives the bar the focus, as the Tab key does.
        SetFocus(window);
        break;
      default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }

  HWND window_;
  HWND parent_ = nullptr;
  bool horizontal_;
  int page_ = kArrowStep;
};

}  // namespace detail

struct ScrollBar::Impl {
  detail::Bar bar;
};

ScrollBar::ScrollBar(Form& form, Orientation orientation)
    : Control(std::make_unique<Native>(
          Native{detail::CreateBar(orientation, win32::ClientAreaOf(form))})),
      impl_(new Impl{{win32::WindowOf(*this), orientation == Orientation::Horizontal}}) {}

ScrollBar::~ScrollBar() = default;

std::int16_t ScrollBar::min() const { return impl_->bar.minimum; }
std::int16_t ScrollBar::max() const { return impl_->bar.maximum; }
std::int16_t ScrollBar::value() const { return impl_->bar.current; }
void ScrollBar::setMax(std::int16_t max) { impl_->bar.SetMax(max); }
void ScrollBar::setValue(std::int16_t value) { impl_->bar.SetValue(value); }
void ScrollBar::onChange(std::function<void()> handler) { impl_->bar.change = std::move(handler); }

}  // namespace tolvarn::platform
