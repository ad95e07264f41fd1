// Scroll bars on Qt's own widget, beyond what every backend promises (tests/platform_any):
// the widget's steps and focus policy, what screen readers get, the arrow keys across a
// bar, the focus shown without moving anything, and the widget during a thumb drag.

#include "platform/scroll_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>
#include <cstdint>
#include <vector>

#include "platform/form.h"
#include "platform/qt/qt_access.h"
#include "tests/platform_qt/widget_input.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::platform::Form;
using tolvarn::platform::Orientation;
using tolvarn::platform::ScrollBar;

// Lets an Orientation travel through the test table, where addColumn and QFETCH look values up by
// metatype.
Q_DECLARE_METATYPE(Orientation)

namespace {

// A shown form with one bar of the design's size, which records each change notification
// with the value that the handler read.
struct BarOnForm {
  // The sizes are in units of 15 to the pixel: 11175 by 255 gives a bar 745 pixels long and 17
  // thick, and 7455 gives one 497 long. The change handler captures this object's address, so a
  // BarOnForm must stay where it was built.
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
    // Key events and focus depend on an active window, so the form is activated as soon as it is
    // shown.
    QApplication::setActiveWindow(qt::WindowOf(form));
  }

  QScrollBar* widget() const { return static_cast<QScrollBar*>(qt::WidgetOf(bar)); }

  // Computed from the widget's state at the moment of the call, so a rectangle taken before a key
  // or a drag does not follow the thumb; ask again afterwards.
  QRect part(QStyle::SubControl control) const {
    return tolvarn::testing::BarPart(widget(), control);
  }

  // Declared before the bar because the bar is constructed on it and members are built in this
  // order and destroyed in reverse.
  Form form;
  ScrollBar bar;
  std::vector<int> changes;
};

}  // namespace

class ScrollBarTest : public QObject {
  Q_OBJECT

 private slots:
  void widgetHasTheStepsAndTakesTheFocus();
  void reversedBarGivesScreenReadersItsOwnNumbers();
  // QtTest calls the slot with the _data suffix first to fill the table, then runs its namesake
  // once for each row.
  void keysAcrossTheBarMoveNothing_data();
  void keysAcrossTheBarMoveNothing();
  void focusIsShownWithoutMovingAnything_data();
  void focusIsShownWithoutMovingAnything();
  void thumbDragLeavesTheValueUntilRelease();
};

void ScrollBarTest::widgetHasTheStepsAndTakesTheFocus() {
  BarOnForm bars(Orientation::Vertical);
  QCOMPARE(bars.widget()->orientation(), Qt::Vertical);
  QCOMPARE(bars.widget()->focusPolicy(), Qt::StrongFocus);
  // Without tracking the widget holds back its value while the thumb is dragged, which the drag
  // test below relies on.
  QVERIFY(!bars.widget()->hasTracking());
  // A page is the bar's length less two arrow steps of overlap.
  QCOMPARE(bars.widget()->singleStep(), 16);
  // 7455 units are 497 pixels, less twice the step of 16: 465.
  QCOMPARE(bars.widget()->pageStep(), 497 - 32);
  bars.bar.setMax(3355);
  QCOMPARE(bars.widget()->maximum(), 3355);
}

void ScrollBarTest::reversedBarGivesScreenReadersItsOwnNumbers() {
  BarOnForm bars(Orientation::Vertical);
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(bars.form)));
  // A negative maximum makes a reversed range, from 0 at the start to -76 at the end. QScrollBar
  // itself cannot hold a maximum below its minimum, so the numbers read through the accessible
  // interface have to be the bar's and not the widget's.
  bars.bar.setMax(-76);
  bars.bar.setValue(-76);
  // Screen readers get the bar's own numbers.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bars.widget());
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->role(), QAccessible::ScrollBar);
  QAccessibleValueInterface* value = accessible->valueInterface();
  QVERIFY(value != nullptr);
  QCOMPARE(value->currentValue().toInt(), -76);
  QCOMPARE(value->minimumValue().toInt(), 0);
  QCOMPARE(value->maximumValue().toInt(), -76);
  QCOMPARE(accessible->text(QAccessible::Value), QString("-76"));
  // Setting the value from the screen reader's side must reach the bar and notify like a user's
  // change. Only the last notification is compared, so it does not matter whether setValue above
  // recorded one too.
  value->setCurrentValue(-40);
  QCOMPARE(bars.bar.value(), std::int16_t{-40});
  QCOMPARE(bars.changes.back(), -40);

  // Back to a normal range.
  bars.bar.setMax(100);
  // The value was -40, which lies outside 0 to 100, so it went to the nearest end, 0.
  QCOMPARE(bars.bar.value(), std::int16_t{0});
  QCOMPARE(bars.widget()->value(), 0);
  bars.bar.setValue(60);
  QCOMPARE(bars.widget()->value(), 60);
  QCOMPARE(value->currentValue().toInt(), 60);
}

// On Qt the arrow keys across a bar move nothing (the native Win32 control steps on them).
void ScrollBarTest::keysAcrossTheBarMoveNothing_data() {
  QTest::addColumn<Orientation>("orientation");
  QTest::addColumn<bool>("reversed");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("value");  // after the key, from the middle of a range of 400
  QTest::addColumn<int>("thumb");  // -1: toward the left or top, 1: the other way, 0: still

  struct Case {
    const char* name;
    int key;
  };
  const Case horizontal[] = {{"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}};
  const Case vertical[] = {{"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}};
  for (const bool reversed : {false, true}) {
    // A reversed row runs from 0 to -400 and starts at -200; the expected value equals that start,
    // since nothing may move.
    const int sign = reversed ? -1 : 1;
    for (const Case& c : horizontal) {
      QTest::addRow("hs %s %s", reversed ? "reversed" : "normal", c.name)
          << Orientation::Horizontal << reversed << c.key << sign * 200 << 0;
    }
    for (const Case& c : vertical) {
      QTest::addRow("vs %s %s", reversed ? "reversed" : "normal", c.name)
          << Orientation::Vertical << reversed << c.key << sign * 200 << 0;
    }
  }
}

void ScrollBarTest::keysAcrossTheBarMoveNothing() {
  QFETCH(Orientation, orientation);
  QFETCH(bool, reversed);
  QFETCH(int, key);
  QFETCH(int, value);
  QFETCH(int, thumb);

  BarOnForm bars(orientation);
  QVERIFY(QTest::qWaitForWindowActive(qt::WindowOf(bars.form)));
  const std::int16_t sign = reversed ? -1 : 1;
  bars.bar.setMax(static_cast<std::int16_t>(sign * 400));
  bars.bar.setValue(static_cast<std::int16_t>(sign * 200));
  bars.widget()->setFocus(Qt::TabFocusReason);
  QCOMPARE(QApplication::focusWidget(), bars.widget());
  // Cleared after the range and value are set, so that only what the key causes is counted.
  bars.changes.clear();
  const QRect before = bars.part(QStyle::SC_ScrollBarSlider);

  QTest::keyClick(bars.widget(), static_cast<Qt::Key>(key));
  QCOMPARE(int{bars.bar.value()}, value);
  // An unchanged value must bring no notification at all, and a changed one exactly one.
  const std::vector<int> notified =
      value == sign * 200 ? std::vector<int>{} : std::vector<int>{value};
  QCOMPARE(bars.changes, notified);
  const QRect after = bars.part(QStyle::SC_ScrollBarSlider);
  const int moved = orientation == Orientation::Horizontal ? after.left() - before.left()
                                                           : after.top() - before.top();
  // Reduces the distance to its direction: -5 pixels gives 0 - 1 = -1, and no movement gives 0.
  QCOMPARE((moved > 0) - (moved < 0), thumb);
}

void ScrollBarTest::focusIsShownWithoutMovingAnything_data() {
  QTest::addColumn<int>("max");
  QTest::newRow("with a thumb") << 3355;
  QTest::newRow("reversed") << -76;
  QTest::newRow("empty range, no thumb") << 0;
}

void ScrollBarTest::focusIsShownWithoutMovingAnything() {
  QFETCH(int, max);
  Form form("Focus", 11415, 7935);
  ScrollBar hs(form, Orientation::Horizontal);
  ScrollBar vs(form, Orientation::Vertical);
  hs.setTop(7440);
  hs.setWidth(11175);
  hs.setHeight(255);
  vs.setLeft(11160);
  vs.setWidth(255);
  vs.setHeight(7455);
  hs.setMax(static_cast<std::int16_t>(max));
  vs.setMax(static_cast<std::int16_t>(max));
  // Puts the horizontal bar first, so it has the focus once the window is active and a single Tab
  // reaches the vertical one.
  form.setTabOrder({&hs, &vs});
  form.show();
  QApplication::setActiveWindow(qt::WindowOf(form));
  QVERIFY(QTest::qWaitForWindowActive(qt::WindowOf(form)));
  QCOMPARE(QApplication::focusWidget(), qt::WidgetOf(hs));

  // Ten rectangles in a fixed order, five for each bar: the widget's place, then its thumb, groove
  // and two arrows. Two calls can therefore be compared as whole lists.
  const auto geometry = [&] {
    std::vector<QRect> rects;
    for (const ScrollBar* bar : {&hs, &vs}) {
      auto* widget = static_cast<QScrollBar*>(qt::WidgetOf(*bar));
      rects.push_back(widget->geometry());
      for (const auto part : {QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarGroove,
                              QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
        rects.push_back(tolvarn::testing::BarPart(widget, part));
      }
    }
    return rects;
  };
  const auto shot = [](const ScrollBar& bar) { return qt::WidgetOf(bar)->grab().toImage(); };

  const std::vector<QRect> hsFocused = geometry();
  const QImage hsWithFocus = shot(hs);
  const QImage vsWithoutFocus = shot(vs);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), qt::WidgetOf(vs));
  const QImage hsWithoutFocus = shot(hs);
  const QImage vsWithFocus = shot(vs);

  QCOMPARE(geometry(), hsFocused);
  // Images of different sizes also compare unequal, so equal sizes are checked first; the
  // difference below then lies in the pixels.
  QCOMPARE(hsWithFocus.size(), hsWithoutFocus.size());
  QVERIFY2(hsWithFocus != hsWithoutFocus, "the focused horizontal bar looks the same");
  QVERIFY2(vsWithFocus != vsWithoutFocus, "the focused vertical bar looks the same");
  // Only the focus moved, so each bar looks the same whenever it has or lacks it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), qt::WidgetOf(hs));
  QCOMPARE(shot(hs), hsWithFocus);
  QCOMPARE(shot(vs), vsWithoutFocus);
}

void ScrollBarTest::thumbDragLeavesTheValueUntilRelease() {
  BarOnForm bars(Orientation::Horizontal);
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(bars.form)));
  bars.bar.setMax(3355);
  // Taken before the press, since every later point is an offset from where the thumb was gripped.
  const QPoint start = bars.part(QStyle::SC_ScrollBarSlider).center();

  QTest::mousePress(bars.widget(), Qt::LeftButton, {}, start);
  for (int dx = 20; dx <= 200; dx += 20) {
    QTest::mouseMove(bars.widget(), start + QPoint(dx, 0));
    QVERIFY(bars.changes.empty());
    QCOMPARE(bars.bar.value(), std::int16_t{0});
  }
  // Shows that the drag did move the thumb; otherwise the checks in the loop would pass on a bar
  // that ignored the mouse.
  QVERIFY(bars.widget()->sliderPosition() > 0);
  // Released at the last move's point, 200 pixels along, so the release itself adds no movement
  // and only commits the position.
  QTest::mouseRelease(bars.widget(), Qt::LeftButton, {}, start + QPoint(200, 0));
  QCOMPARE(bars.changes.size(), std::size_t{1});
  // In a normal range the widget and the bar count alike, so the thumb must rest exactly at the
  // value reported.
  QCOMPARE(bars.widget()->sliderPosition(), int{bars.bar.value()});
}

QTEST_MAIN(ScrollBarTest)
#include "scroll_bar_test.moc"
