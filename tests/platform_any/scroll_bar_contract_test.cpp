// Scroll bars on every backend: 16-bit ranges that may be reversed, the value pulled into a
// new range, and the change notification after program writes, arrow and page clicks, keys
// and the end of a thumb drag.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/scroll_bar.h"
#include "tests/platform_any/driver.h"

namespace {

using tolvarn::platform::Form;
using tolvarn::platform::Orientation;
using tolvarn::platform::ScrollBar;
using namespace tolvarn::testing;

// The design's bars: 745 pixels across, 497 down, 17 thick.
constexpr int kHorizontalLength = 745;
constexpr int kVerticalLength = 497;
constexpr int kArrowStep = 16;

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
    ShowAndActivate(form);
  }

  Form form;
  ScrollBar bar;
  std::vector<int> changes;
};

TEST(ScrollBar, StartsEmptyAndTakesTheFocusFromAClick) {
  BarOnForm bars(Orientation::Vertical);
  EXPECT_EQ(bars.bar.min(), 0);
  EXPECT_EQ(bars.bar.max(), 0);
  EXPECT_EQ(bars.bar.value(), 0);
  bars.bar.setMax(531);
  ClickBar(bars.bar, ScrollPart::ArrowForward);
  EXPECT_TRUE(HasFocus(bars.bar));
  EXPECT_EQ(bars.changes, std::vector<int>{kArrowStep});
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
      {false, 0, 0, {0}},            //
      {false, 32767, 3355, {3355}},  // out of range: the nearer end
      {false, -32768, 0, {0}},      {false, 283, 283, {283}},
      {true, 183, 183, {183}},  // a lower maximum pulls the value in, and says so
      {true, 500, 183, {}},         {true, -76, 0, {0}},  // reversed: the range is -76 to 0
      {false, -76, -76, {-76}},     {false, -100, -76, {}},
      {false, 5, 0, {0}},           {true, 32767, 0, {}},
      {true, -32768, 0, {}},        {false, -32768, -32768, {-32768}},
      {true, 100, 0, {0}},  // back to a normal range
      {false, 60, 60, {60}},
  };
  BarOnForm bars(Orientation::Horizontal);
  for (const Write& write : writes) {
    SCOPED_TRACE(std::string(write.max ? "setMax(" : "setValue(") + std::to_string(write.to) + ")");
    bars.changes.clear();
    if (write.max) {
      bars.bar.setMax(static_cast<std::int16_t>(write.to));
      EXPECT_EQ(bars.bar.max(), write.to);
    } else {
      bars.bar.setValue(static_cast<std::int16_t>(write.to));
    }
    EXPECT_EQ(bars.bar.min(), 0);
    EXPECT_EQ(bars.bar.value(), write.value);
    EXPECT_EQ(bars.changes, write.notified);
  }
}

TEST(ScrollBar, ReversedBarHasItsThumbAtTheStartAtItsMinimum) {
  for (const Orientation orientation : {Orientation::Vertical, Orientation::Horizontal}) {
    SCOPED_TRACE(orientation == Orientation::Vertical ? "vertical" : "horizontal");
    BarOnForm bars(orientation);
    bars.bar.setMax(-76);
    const Span atMinimum = ThumbOf(bars.bar);
    bars.bar.setValue(-76);
    const Span atMaximum = ThumbOf(bars.bar);
    EXPECT_EQ(atMinimum.first, GrooveOf(bars.bar).first);
    EXPECT_EQ(atMaximum.last, GrooveOf(bars.bar).last);
    EXPECT_LT(atMinimum.first, atMaximum.first);

    // Steps toward the far end move toward the maximum.
    bars.changes.clear();
    const Key forward = orientation == Orientation::Vertical ? Key::Down : Key::Right;
    for (const Key key : {Key::Home, forward, Key::End, forward}) {  // the last at the end
      PressKey(bars.bar, key);
    }
    EXPECT_EQ(bars.changes, (std::vector<int>{0, -kArrowStep, -76}));
  }
}

TEST(ScrollBar, ArrowAndPageClicksNotify) {
  BarOnForm bars(Orientation::Horizontal);
  bars.bar.setMax(3355);
  // A page is the bar's length less two arrow steps of overlap.
  const int page = kHorizontalLength - 2 * kArrowStep;
  ClickBar(bars.bar, ScrollPart::ArrowForward);
  EXPECT_EQ(bars.changes, std::vector<int>{16});
  ClickBar(bars.bar, ScrollPart::PageForward);
  EXPECT_EQ(bars.changes, (std::vector<int>{16, 16 + page}));
  ClickBar(bars.bar, ScrollPart::ArrowBack);
  EXPECT_EQ(bars.changes, (std::vector<int>{16, 16 + page, page}));
  ClickBar(bars.bar, ScrollPart::PageBack);
  EXPECT_EQ(bars.changes, (std::vector<int>{16, 16 + page, page, 0}));
  // At the minimum an arrow step changes nothing and says nothing.
  ClickBar(bars.bar, ScrollPart::ArrowBack);
  EXPECT_EQ(bars.changes.size(), 4u);
}

TEST(ScrollBar, KeysStepAndNotify) {
  BarOnForm bars(Orientation::Vertical);
  bars.bar.setMax(531);
  ClickBar(bars.bar, ScrollPart::ArrowForward);
  ASSERT_TRUE(HasFocus(bars.bar));
  bars.changes.clear();
  const int page = kVerticalLength - 2 * kArrowStep;
  for (const Key key :
       {Key::Down, Key::PageDown, Key::Up, Key::End, Key::PageDown, Key::Home, Key::PageUp}) {
    PressKey(bars.bar, key);  // PageDown at the end and PageUp at the start do nothing
  }
  EXPECT_EQ(bars.changes, (std::vector<int>{32, 32 + page, 16 + page, 531, 0}));
}

// A normal bar's value grows as its thumb moves right or down; a reversed one's falls. (What
// the arrow keys across a bar do is each toolkit's own convention.)
TEST(ScrollBar, KeysAlongTheBarMoveTheWayTheyPoint) {
  struct Case {
    const char* name;
    Key key;
    int value;  // after the key, from the middle of a range of 400
    int thumb;  // -1: toward the left or top, 1: the other way
  };
  const Case horizontal[] = {{"Left", Key::Left, 184, -1},
                             {"Right", Key::Right, 216, 1},
                             {"Home", Key::Home, 0, -1},
                             {"End", Key::End, 400, 1}};
  const Case vertical[] = {{"Up", Key::Up, 184, -1},
                           {"Down", Key::Down, 216, 1},
                           {"Home", Key::Home, 0, -1},
                           {"End", Key::End, 400, 1}};
  for (const Orientation orientation : {Orientation::Horizontal, Orientation::Vertical}) {
    BarOnForm bars(orientation);
    for (const bool reversed : {false, true}) {
      const int sign = reversed ? -1 : 1;
      bars.bar.setMax(static_cast<std::int16_t>(sign * 400));
      for (const Case& c : orientation == Orientation::Horizontal ? horizontal : vertical) {
        SCOPED_TRACE(std::string(orientation == Orientation::Horizontal ? "hs " : "vs ") +
                     (reversed ? "reversed " : "normal ") + c.name);
        bars.bar.setValue(static_cast<std::int16_t>(sign * 200));
        bars.changes.clear();
        const Span before = ThumbOf(bars.bar);
        PressKey(bars.bar, c.key);
        EXPECT_EQ(bars.bar.value(), sign * c.value);
        EXPECT_EQ(bars.changes, std::vector<int>{sign * c.value});
        const int moved = ThumbOf(bars.bar).first - before.first;
        EXPECT_EQ((moved > 0) - (moved < 0), c.thumb);
      }
    }
  }
}

TEST(ScrollBar, ThumbDragNotifiesAtTheEndOnly) {
  BarOnForm bars(Orientation::Horizontal);
  bars.bar.setMax(3355);
  DragThumb(bars.bar, 200);
  ASSERT_EQ(bars.changes.size(), 1u);
  EXPECT_GT(bars.bar.value(), 0);
  EXPECT_EQ(bars.changes.front(), bars.bar.value());
  EXPECT_GT(ThumbOf(bars.bar).first, GrooveOf(bars.bar).first);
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
