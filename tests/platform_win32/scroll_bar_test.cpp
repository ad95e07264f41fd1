// Scroll bars on the native control: 16-bit ranges that may be reversed, the value pulled
// into a new range, and the change notification after program writes, arrow and page
// clicks, keys and the end of a thumb drag, driven through the control's own messages.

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

// A shown form with one bar of the design's size, which records each change notification
// with the value that the handler read.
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
    bar.onChange([this] { changes.push_back(bar.value()); });
    form.show();
    PumpMessages();
  }

  HWND window() const { return WindowOf(bar); }
  bool vertical() const { return (GetWindowLongW(window(), GWL_STYLE) & SBS_VERT) != 0; }

  SCROLLINFO Native() const {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(window(), SB_CTL, &info);
    return info;
  }

  // The thumb's first and last pixel along the bar, from the bar's own edge.
  std::pair<int, int> Thumb() const {
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    GetScrollBarInfo(window(), OBJID_CLIENT, &info);
    return {info.xyThumbTop, info.xyThumbBottom};
  }
  int ArrowLength() const { return GetSystemMetrics(vertical() ? SM_CYVSCROLL : SM_CXHSCROLL); }
  int Length() const {
    RECT client{};
    GetClientRect(window(), &client);
    return vertical() ? client.bottom : client.right;
  }

  // A point at `along` pixels from the bar's start, on its middle line.
  LPARAM At(int along) const {
    RECT client{};
    GetClientRect(window(), &client);
    return vertical() ? MAKELPARAM(client.right / 2, along) : MAKELPARAM(along, client.bottom / 2);
  }

  // A press and release of the left button at one place, as the control sees a click.
  void Click(int along) const {
    PostMessageW(window(), WM_LBUTTONDOWN, MK_LBUTTON, At(along));
    PostMessageW(window(), WM_LBUTTONUP, 0, At(along));
    PumpMessages();
  }

  void Key(WPARAM key) const {
    SendMessageW(window(), WM_KEYDOWN, key, 1);
    SendMessageW(window(), WM_KEYUP, key, 1 | 0xC0000000);
  }

  Form form;
  ScrollBar bar;
  std::vector<int> changes;
};

TEST(ScrollBar, StartsEmptyAndTakesTheFocus) {
  BarOnForm bars(Orientation::Vertical);
  EXPECT_EQ(bars.bar.min(), 0);
  EXPECT_EQ(bars.bar.max(), 0);
  EXPECT_EQ(bars.bar.value(), 0);
  EXPECT_TRUE(bars.vertical());
  EXPECT_NE(GetWindowLongW(bars.window(), GWL_STYLE) & WS_TABSTOP, 0);
  // A page is the bar's length less two arrow steps of overlap; the thumb is a page long.
  EXPECT_EQ(bars.Length(), 497);
  EXPECT_EQ(bars.Native().nPage, 497u - 32u);

  bars.bar.setMax(531);
  bars.Click(bars.Length() - bars.ArrowLength() / 2);
  EXPECT_EQ(GetFocus(), bars.window());
  EXPECT_EQ(bars.changes, std::vector<int>{16});
}

// Program writes: a change notification whenever the value moves, and only then.
TEST(ScrollBar, ProgramWritesNotifyWhenTheValueMoves) {
  struct Write {
    bool max;  // setMax, else setValue
    int to;
    int value;                  // the value afterwards
    std::vector<int> notified;  // values seen by the handler, in order
  };
  const std::vector<Write> writes = {
      {true, 3355, 0, {}},           // a higher maximum leaves the value
      {false, 1500, 1500, {1500}},   // a new value
      {false, 1500, 1500, {}},       // the same value again: nothing
      {false, 32767, 3355, {3355}},  // out of range: the nearer end
      {false, -32768, 0, {0}},      {false, 283, 283, {283}},
      {true, 183, 183, {183}},  // a lower maximum pulls the value in, and says so
      {true, 500, 183, {}},         {true, -76, 0, {0}},  // reversed: the range is -76 to 0
      {false, -76, -76, {-76}},     {false, -100, -76, {}},
      {false, 5, 0, {0}},           {true, 32767, 0, {}},
      {true, -32768, 0, {}},        {false, -32768, -32768, {-32768}},
      {true, 100, 0, {0}},  // back to a normal range
  };
  BarOnForm bars(Orientation::Horizontal);
  for (const Write& write : writes) {
    SCOPED_TRACE(std::string(write.max ? "setMax(" : "setValue(") + std::to_string(write.to) + ")");
    bars.changes.clear();
    if (write.max) {
      bars.bar.setMax(static_cast<std::int16_t>(write.to));
    } else {
      bars.bar.setValue(static_cast<std::int16_t>(write.to));
    }
    EXPECT_EQ(bars.bar.value(), write.value);
    EXPECT_EQ(bars.changes, write.notified);
    // The control holds the range over the span, the reversed one negated.
    const bool reversed = bars.bar.max() < 0;
    const SCROLLINFO native = bars.Native();
    EXPECT_EQ(native.nPos, reversed ? -bars.bar.value() : bars.bar.value());
    EXPECT_EQ(native.nMin, 0);
    EXPECT_EQ(native.nMax - static_cast<int>(native.nPage) + 1,
              reversed ? -bars.bar.max() : bars.bar.max());
  }
}

TEST(ScrollBar, ReversedBarHasItsThumbAtTheStartAtItsMinimum) {
  for (Orientation orientation : {Orientation::Vertical, Orientation::Horizontal}) {
    BarOnForm bars(orientation);
    bars.bar.setMax(-76);
    const auto atMinimum = bars.Thumb();
    bars.bar.setValue(-76);
    const auto atMaximum = bars.Thumb();
    EXPECT_EQ(atMinimum.first, bars.ArrowLength());
    EXPECT_EQ(atMaximum.second, bars.Length() - bars.ArrowLength());
    EXPECT_LT(atMinimum.first, atMaximum.first);

    // Steps toward the far end move toward the maximum.
    bars.changes.clear();
    const WPARAM forward = orientation == Orientation::Vertical ? VK_DOWN : VK_RIGHT;
    bars.Key(VK_HOME);
    bars.Key(forward);
    bars.Key(VK_END);
    bars.Key(forward);  // at the end: nothing
    EXPECT_EQ(bars.changes, (std::vector<int>{0, -16, -76}));
  }
}

TEST(ScrollBar, ArrowAndPageClicksNotify) {
  BarOnForm bars(Orientation::Horizontal);
  bars.bar.setMax(3355);
  const int page = 745 - 32;
  const int arrow = bars.ArrowLength();
  // Each click lands beside the thumb where the thumb is at that moment.
  const auto afterThumb = [&] { return (bars.Thumb().second + bars.Length() - arrow) / 2; };
  const auto beforeThumb = [&] { return (arrow + bars.Thumb().first) / 2; };

  bars.Click(bars.Length() - arrow / 2);
  EXPECT_EQ(bars.changes, std::vector<int>{16});
  bars.Click(afterThumb());
  EXPECT_EQ(bars.changes, (std::vector<int>{16, 16 + page}));
  bars.Click(arrow / 2);
  EXPECT_EQ(bars.changes, (std::vector<int>{16, 16 + page, page}));
  bars.Click(beforeThumb());
  EXPECT_EQ(bars.changes, (std::vector<int>{16, 16 + page, page, 0}));
  // At the minimum an arrow step changes nothing and says nothing.
  bars.Click(arrow / 2);
  EXPECT_EQ(bars.changes.size(), 4u);
}

TEST(ScrollBar, KeysStepAndNotify) {
  BarOnForm bars(Orientation::Vertical);
  bars.bar.setMax(531);
  const int page = 497 - 32;
  for (WPARAM key : {VK_DOWN, VK_NEXT, VK_UP, VK_END, VK_NEXT, VK_HOME, VK_PRIOR}) {
    bars.Key(key);
  }
  EXPECT_EQ(bars.changes, (std::vector<int>{16, 16 + page, page, 531, 0}));
}

TEST(ScrollBar, ThumbDragNotifiesAtTheEndOnly) {
  BarOnForm bars(Orientation::Horizontal);
  bars.bar.setMax(3355);
  const auto [thumbStart, thumbEnd] = bars.Thumb();
  const int start = (thumbStart + thumbEnd) / 2;
  PostMessageW(bars.window(), WM_LBUTTONDOWN, MK_LBUTTON, bars.At(start));
  for (int dx = 20; dx <= 200; dx += 20) {
    PostMessageW(bars.window(), WM_MOUSEMOVE, MK_LBUTTON, bars.At(start + dx));
  }
  PostMessageW(bars.window(), WM_LBUTTONUP, 0, bars.At(start + 200));
  PumpMessages();
  ASSERT_EQ(bars.changes.size(), 1u);
  EXPECT_GT(bars.bar.value(), 0);
  EXPECT_EQ(bars.changes.front(), bars.bar.value());
  EXPECT_EQ(bars.Native().nPos, bars.bar.value());
}

TEST(ScrollBar, WriteInsideAChangeHandlerNotifiesAtOnce) {
  Form form("Nested", 11415, 7935);
  ScrollBar hs(form, Orientation::Horizontal);
  ScrollBar vs(form, Orientation::Vertical);
  hs.setMax(100);
  vs.setMax(100);
  std::vector<int> order;
  vs.onChange([&] { order.push_back(2); });
  hs.onChange([&] {
    order.push_back(1);
    vs.setValue(hs.value());
    order.push_back(3);
  });
  hs.setValue(40);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(vs.value(), 40);
}

}  // namespace
