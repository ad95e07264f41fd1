// Scroll bars on the native control, beyond what every backend promises (tests/platform_any):
// its style, its page, and the 16-bit range held over the control's span, reversed ones
// negated, after program writes and a thumb drag, and its pixels after a write.

#include "platform/scroll_bar.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/form.h"
#include "platform/win32/win32_access.h"
#include "tests/platform_win32/message_pump.h"

using tolvarn::platform::Form;
using tolvarn::platform::Orientation;
using tolvarn::platform::ScrollBar;
using tolvarn::platform::win32::WindowOf;
using tolvarn::tests::PumpMessages;

namespace {

// A shown form with one bar of the design's size.
struct BarOnForm {
  explicit BarOnForm(Orientation orientation) : form("Bars", 11415, 7935), bar(form, orientation) {
    if (orientation == Orientation::Horizontal) {
      bar.setTop(7440);
      bar.setWidth(11175);
      bar.setHeight(255);
    } else {
      bar.setLeft(11160);
      bar.setWidth(255);
      bar.setHeight(7455);
    }
    form.show();
    PumpMessages();
  }

  HWND window() const { return WindowOf(bar); }
  bool vertical() const { return (GetWindowLongW(window(), GWL_STYLE) & SBS_VERT) != 0; }

  SCROLLINFO native() const {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(window(), SB_CTL, &info);
    return info;
  }

  // The thumb's first and last pixel along the bar, from the bar's own edge.
  std::pair<int, int> thumb() const {
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    GetScrollBarInfo(window(), OBJID_CLIENT, &info);
    return {info.xyThumbTop, info.xyThumbBottom};
  }
  int length() const {
    RECT client{};
    GetClientRect(window(), &client);
    return vertical() ? client.bottom : client.right;
  }

  // A point at `along` pixels from the bar's start, on its middle line.
  LPARAM at(int along) const {
    RECT client{};
    GetClientRect(window(), &client);
    return vertical() ? MAKELPARAM(client.right / 2, along) : MAKELPARAM(along, client.bottom / 2);
  }

  Form form;
  ScrollBar bar;
};

TEST(ScrollBar, NativeControlIsAVerticalTabStopWithAPageLongThumb) {
  BarOnForm bars(Orientation::Vertical);
  EXPECT_TRUE(bars.vertical());
  EXPECT_NE(GetWindowLongW(bars.window(), GWL_STYLE) & WS_TABSTOP, 0);
  // A page is the bar's length less two arrow steps of overlap; the thumb is a page long.
  EXPECT_EQ(bars.length(), 497);
  EXPECT_EQ(bars.native().nPage, 497u - 32u);
}

// The control holds the range over the span, the reversed one negated.
void ExpectNativeRange(const BarOnForm& bars) {
  const bool reversed = bars.bar.max() < 0;
  const SCROLLINFO native = bars.native();
  EXPECT_EQ(native.nPos, reversed ? -bars.bar.value() : bars.bar.value());
  EXPECT_EQ(native.nMin, 0);
  EXPECT_EQ(native.nMax - static_cast<int>(native.nPage) + 1,
            reversed ? -bars.bar.max() : bars.bar.max());
}

TEST(ScrollBar, ControlHoldsTheRangeAfterEveryWrite) {
  struct Write {
    bool max;  // setMax, else setValue
    int to;
  };
  const std::vector<Write> writes = {
      {true, 3355}, {false, 1500}, {false, 32767}, {false, -32768}, {false, 283},
      {true, 183},  {true, 500},   {true, -76},    {false, -76},    {false, -100},
      {false, 5},   {true, 32767}, {true, -32768}, {false, -32768}, {true, 100},
  };
  BarOnForm bars(Orientation::Horizontal);
  for (const Write& write : writes) {
    SCOPED_TRACE(std::string(write.max ? "setMax(" : "setValue(") + std::to_string(write.to) + ")");
    if (write.max) {
      bars.bar.setMax(static_cast<std::int16_t>(write.to));
    } else {
      bars.bar.setValue(static_cast<std::int16_t>(write.to));
    }
    ExpectNativeRange(bars);
  }
}

TEST(ScrollBar, ThumbDragLeavesTheControlAtTheValue) {
  BarOnForm bars(Orientation::Horizontal);
  bars.bar.setMax(3355);
  const auto [thumbStart, thumbEnd] = bars.thumb();
  const int start = (thumbStart + thumbEnd) / 2;
  PostMessageW(bars.window(), WM_LBUTTONDOWN, MK_LBUTTON, bars.at(start));
  for (int dx = 20; dx <= 200; dx += 20) {
    PostMessageW(bars.window(), WM_MOUSEMOVE, MK_LBUTTON, bars.at(start + dx));
  }
  PostMessageW(bars.window(), WM_LBUTTONUP, 0, bars.at(start + 200));
  PumpMessages();
  ASSERT_GT(bars.bar.value(), 0);
  ExpectNativeRange(bars);
}

// The bar's pixels as they stand in its window.
std::vector<COLORREF> Pixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      pixels.push_back(GetPixel(dc, x, y));
    }
  }
  ReleaseDC(window, dc);
  return pixels;
}

// A write to a bar that waits for a paint of a part of it, as when a window moved off that
// part, shows the new thumb on the whole bar, as a bar drawn afresh does.
TEST(ScrollBar, WriteWhileAPaintIsDueShowsTheWholeBarAnew) {
  BarOnForm bars(Orientation::Horizontal);
  bars.bar.setMax(3355);
  PumpMessages();
  const RECT firstArrow{0, 0, 8, 8};
  InvalidateRect(bars.window(), &firstArrow, TRUE);
  bars.bar.setValue(2000);
  PumpMessages();
  const std::vector<COLORREF> shown = Pixels(bars.window());
  RedrawWindow(bars.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const std::vector<COLORREF> anew = Pixels(bars.window());
  ASSERT_EQ(shown.size(), anew.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    differing += shown[i] != anew[i] ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u) << "of " << shown.size() << " pixels";
}

}  // namespace
