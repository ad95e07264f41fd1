// The form and its simple controls: geometry in twips, the outer size, the load and size
// notifications, the tab order, the label, the menus and the information box.

#include "platform/form.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/fatal_error.h"
#include "platform/label.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/picture_box.h"
#include "platform/qt/qt_access.h"
#include "platform/scroll_bar.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::ErrorKind;
using tolvarn::FatalError;
using tolvarn::platform::Form;
using tolvarn::platform::Label;
using tolvarn::platform::Menu;
using tolvarn::platform::MenuItemArray;
using tolvarn::platform::Orientation;
using tolvarn::platform::PictureBox;
using tolvarn::platform::ScrollBar;

namespace {

// Checks the platform's form and controls from both sides: a test acts through their public
// interface in twips, then compares it with the Qt widgets behind them, reached through the qt::
// access functions. The tests share no state, and each builds its form before the controls that
// stand on it. Tests of focus, painting or window state show the form and wait for the window
// first, since the window system answers later. ShowInformation blocks until its box is closed, so
// the box tests first arm a timer that inspects and closes the box, and bring its findings out
// through captured locals.
constexpr float kClientWidth = 11415.0f;  // 761 pixels
// Both client sizes are whole multiples of 15 twips, so no rounding enters the expected outer
// sizes.
constexpr float kClientHeight = 7935.0f;  // 529 pixels

// What one size notification found.
struct SizeSeen {
  // The outer size in twips, as the form reported it inside the handler, not as read back later.
  float width;
  float height;
  bool minimised;
};

// Runs `check` on the next modal box once it is up, then closes it with Return. Fails the
// test (rather than hanging) when no box comes within five seconds.
void WhenModalBoxShows(std::function<void(QMessageBox*)> check) {
  // The timer and the counter live on the heap because this function returns before the box
  // exists; the callback runs later, inside the event loop of the blocking box call.
  auto* timer = new QTimer;
  auto* waited = new int(0);
  QObject::connect(timer, &QTimer::timeout, [timer, waited, check] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // One tick comes every 10 ms. The count rises only while no box is up, so the 500th empty
    // tick, after about five seconds, gives up.
    if (box == nullptr && ++*waited < 500) {
      return;
    }
    // Stopped before the check runs, because a check that handles events would otherwise let the
    // timer fire again. The timer is deleted later, not here, as its own signal is still being
    // delivered and the running lambda belongs to that connection.
    timer->stop();
    timer->deleteLater();
    delete waited;
    if (box == nullptr) {
      // Ends the whole process: a failure recorded here would return only from the callback and
      // leave the test waiting.
      qFatal("no modal box appeared");
    }
    check(box);
    // A failed QCOMPARE or QVERIFY in the check returns from the check alone, so this key press
    // still follows and releases the blocked caller.
    QTest::keyClick(box, Qt::Key_Return);
  });
  timer->start(10);
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is no test itself; it fills the
// table of rows for the slot of the same name without that ending.
class FormTest : public QObject {
  Q_OBJECT

 private slots:
  void twipsRoundToWholePixels_data();
  void twipsRoundToWholePixels();
  void outerSizeIsClientPlusAllowance();
  void loadComesOnceBeforeTheFirstShow();
  void sizeNotificationsFollowShowResizeAndStateChanges();
  void tabMovesFocusInTheGivenOrder();
  void labelShowsPlainTextInTextFieldColours();
  void menusHoldItemsWithProgramSetCheckMarks();
  void fileMenuWithoutItemsOpensNothing();
  void menuItemIndexOutsideTheArrayFails();
  void informationBoxIsModalWithSelectableText();
  void ctrlCCopiesTheWholeBoxUnlessTextIsSelected_data();
  void ctrlCCopiesTheWholeBoxUnlessTextIsSelected();
  void boxIsWideEnoughForItsTitleAndFirstLine_data();
  void boxIsWideEnoughForItsTitleAndFirstLine();
};

void FormTest::twipsRoundToWholePixels_data() {
  QTest::addColumn<float>("written");
  // Lengths and positions have separate columns because they part below zero: a length stops at 0,
  // a position may be negative.
  QTest::addColumn<int>("pixels");    // as a length (width)
  QTest::addColumn<int>("position");  // as a position (left)

  QTest::newRow("zero") << 0.0f << 0 << 0;
  // 7.4 / 15 is 0.493, just short of the half that the next row reaches exactly.
  QTest::newRow("under half a pixel") << 7.4f << 0 << 0;
  QTest::newRow("half a pixel rounds up") << 7.5f << 1 << 1;
  QTest::newRow("one and a half") << 22.5f << 2 << 2;
  QTest::newRow("just under one and a half") << 22.4f << 1 << 1;
  QTest::newRow("design width") << 11175.0f << 745 << 745;
  // 11620 / 15 is 774.67, so this one rounds up, while 11175 above divides evenly into 745.
  QTest::newRow("viewport of the layout") << 11620.0f << 775 << 775;
  QTest::newRow("fraction of a layout step") << 7790.3f << 519 << 519;
  QTest::newRow("negative half rounds away from zero") << -7.5f << 0 << -1;
  // -380 / 15 is -25.33, which rounds to -25 as a position.
  QTest::newRow("negative length becomes 0") << -380.0f << 0 << -25;
  // Converting NaN or a huge float straight to int is undefined in C++, so these last rows demand
  // a defined result: 0 for NaN, and Qt's largest widget size as the limit in either direction.
  QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0 << 0;
  QTest::newRow("beyond any widget") << 1e30f << QWIDGETSIZE_MAX << QWIDGETSIZE_MAX;
  QTest::newRow("far left") << -1e30f << 0 << -QWIDGETSIZE_MAX;
}

void FormTest::twipsRoundToWholePixels() {
  QFETCH(float, written);
  QFETCH(int, pixels);
  QFETCH(int, position);

  Form form("Twips", kClientWidth, kClientHeight);
  ScrollBar bar(form, Orientation::Horizontal);
  // The same value goes through all four setters, so one row covers both axes and both kinds of
  // rounding.
  bar.setWidth(written);
  bar.setLeft(written);
  bar.setHeight(written);
  bar.setTop(written);

  QCOMPARE(qt::WidgetOf(bar)->width(), pixels);
  QCOMPARE(qt::WidgetOf(bar)->height(), pixels);
  QCOMPARE(qt::WidgetOf(bar)->x(), position);
  QCOMPARE(qt::WidgetOf(bar)->y(), position);
  // The getters report the pixels in use, not the value written: 22.5 twips become 2 pixels and
  // read back as 30.
  QCOMPARE(bar.width(), static_cast<float>(pixels) * 15.0f);
  QCOMPARE(bar.height(), static_cast<float>(pixels) * 15.0f);
  QCOMPARE(bar.left(), static_cast<float>(position) * 15.0f);
  QCOMPARE(bar.top(), static_cast<float>(position) * 15.0f);
}

void FormTest::outerSizeIsClientPlusAllowance() {
  // The escape ends before the x of "xample", which is no hex digit, so the two bytes form one
  // UTF-8 letter.
  Form form("Tolvarn teleport location tool (2008, \xC3\xA9xample)", kClientWidth, kClientHeight);
  Menu file(form, "&File");
  Menu level(form, "&Level");
  MenuItemArray items(level, {"Level 0 (main world)", "Level 1"});

  QCOMPARE(form.caption(), std::string("Tolvarn teleport location tool (2008, \xC3\xA9xample)"));
  // The outer size is the client size plus a fixed 125 by 700 twips, and it must hold before the
  // window is ever shown, whatever frame the desktop draws.
  QCOMPARE(form.width(), kClientWidth + 125.0f);
  QCOMPARE(form.height(), kClientHeight + 700.0f);

  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  // The client area keeps its full 529 pixels of height although the form has a menu bar, so the
  // window itself must be taller.
  QCOMPARE(qt::ClientAreaOf(form)->size(), QSize(761, 529));
  QCOMPARE(form.width(), 11540.0f);
  QCOMPARE(form.height(), 8635.0f);
  // The client area lies wholly under the menu bar.
  auto* window = qt::WindowOf(form);
  // QRect::bottom() is the last row inside the rectangle, hence the 1 to reach the first row below
  // the bar.
  QCOMPARE(qt::ClientAreaOf(form)->geometry().top(), window->menuBar()->geometry().bottom() + 1);

  qt::WindowOf(form)->resize(900, 700);
  // The resize may reach the form later, so this retries. 900 pixels give 900 * 15 + 125 = 13625
  // twips.
  QTRY_COMPARE(form.width(), static_cast<float>(qt::ClientAreaOf(form)->width()) * 15.0f + 125.0f);
  QCOMPARE(qt::ClientAreaOf(form)->width(), 900);
  // The height is worked out from the client area, not from 700, because the menu bar takes a
  // share that depends on the style.
  QCOMPARE(form.height(), static_cast<float>(qt::ClientAreaOf(form)->height()) * 15.0f + 700.0f);
}

void FormTest::loadComesOnceBeforeTheFirstShow() {
  Form form("Load", kClientWidth, kClientHeight);
  int loads = 0;
  int sizes = 0;
  // Starts at the wrong answer, like the -1 below, so that a load handler that never ran cannot
  // pass for a correct one.
  bool visibleAtLoad = true;
  int sizesAtLoad = -1;
  form.onLoad([&] {
    ++loads;
    visibleAtLoad = qt::WindowOf(form)->isVisible();
    // Captures the count at the moment of loading, which proves the order: load first, then the
    // first size notification.
    sizesAtLoad = sizes;
  });
  form.onResize([&] { ++sizes; });

  QCOMPARE(loads, 0);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  QCOMPARE(loads, 1);
  QVERIFY(!visibleAtLoad);
  QCOMPARE(sizesAtLoad, 0);
  QCOMPARE(sizes, 1);

  // Hiding and showing again is not a second load, so the count must stay at 1.
  qt::WindowOf(form)->hide();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  QCOMPARE(loads, 1);
}

void FormTest::sizeNotificationsFollowShowResizeAndStateChanges() {
  Form form("Size", kClientWidth, kClientHeight);
  std::vector<SizeSeen> seen;
  // The handler reads the form itself, so each record also proves that size and state are up to
  // date by the time the notification comes.
  form.onResize([&] { seen.push_back({form.width(), form.height(), form.isMinimised()}); });

  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen.back().width, 11540.0f);
  QCOMPARE(seen.back().height, 8635.0f);
  QVERIFY(!seen.back().minimised);

  // A size change.
  qt::WindowOf(form)->resize(600, 450);
  // Exactly one more record: a single resize must not notify twice.
  QTRY_COMPARE(seen.size(), std::size_t{2});
  // 600 * 15 + 125 = 9125 twips.
  QCOMPARE(seen.back().width, 600.0f * 15.0f + 125.0f);
  QCOMPARE(seen.back().width, form.width());
  QCOMPARE(seen.back().height, form.height());

  // Minimising and restoring keep the size, and each raises the notification.
  qt::WindowOf(form)->showMinimized();
  // Window state changes come back from the window system in their own time, so each step waits
  // for its record before the next begins.
  QTRY_COMPARE(seen.size(), std::size_t{3});
  QVERIFY(seen.back().minimised);
  qt::WindowOf(form)->showNormal();
  QTRY_COMPARE(seen.size(), std::size_t{4});
  QVERIFY(!seen.back().minimised);
  QCOMPARE(seen.back().width, 600.0f * 15.0f + 125.0f);

  // Maximising: the last notification finds the maximised size.
  qt::WindowOf(form)->showMaximized();
  QTRY_VERIFY(qt::WindowOf(form)->isMaximized());
  QTRY_VERIFY(qt::ClientAreaOf(form)->width() > 600);
  QTRY_COMPARE(seen.back().width, form.width());
  // At least five, not exactly five, because a window may reach its maximised size in several
  // steps. Only the last record has to match the final size.
  QVERIFY(seen.size() >= 5);
  QCOMPARE(seen.back().height, form.height());

  // Events that change neither size nor state raise nothing.
  const std::size_t count = seen.size();
  qt::WindowOf(form)->update();
  // Gives a stray notification time to arrive; comparing at once would pass even if one were on
  // its way.
  QTest::qWait(50);
  QCOMPARE(seen.size(), count);
}

void FormTest::tabMovesFocusInTheGivenOrder() {
  Form form("Tab", kClientWidth, kClientHeight);
  // Created in the design's order, which differs from the tab order.
  ScrollBar vs(form, Orientation::Vertical);
  ScrollBar hs(form, Orientation::Horizontal);
  PictureBox stor(form, PictureBox::Kind::Holder);
  PictureBox viewport(form, PictureBox::Kind::Viewport);
  Label lbl(form);
  // 11160 twips are pixel 744 and 255 are 17 pixels, so the bar ends at 761, the right edge of the
  // client area.
  vs.setLeft(11160);
  vs.setWidth(255);
  vs.setHeight(7455);
  hs.setTop(7440);
  hs.setWidth(11175);
  hs.setHeight(255);
  viewport.setWidth(11175);
  viewport.setHeight(7455);
  lbl.setTop(7680);
  lbl.setWidth(11415);
  lbl.setHeight(255);
  // The vertical bar was created first but comes last here, so a form that kept the creation order
  // would fail below.
  form.setTabOrder({&viewport, &hs, &vs});

  form.show();
  // Qt reports a focus widget only while one of the application's windows is active.
  QApplication::setActiveWindow(qt::WindowOf(form));
  QVERIFY(QTest::qWaitForWindowActive(qt::WindowOf(form)));
  // The first control in the tab order has the focus as soon as the form is up, without a key
  // press.
  QTRY_COMPARE(QApplication::focusWidget(), qt::WidgetOf(viewport));

  // Three steps would visit each control once; the fourth shows that the order wraps round from
  // the viewport to the horizontal bar.
  const std::vector<QWidget*> expected = {qt::WidgetOf(hs), qt::WidgetOf(vs),
                                          qt::WidgetOf(viewport), qt::WidgetOf(hs)};
  for (QWidget* next : expected) {
    // The key goes to whatever has the focus now, so each step starts where the last one ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), qt::WidgetOf(viewport));
  // The label and the holder were left out of the tab order, and must not take the focus by a
  // click either.
  QCOMPARE(qt::WidgetOf(lbl)->focusPolicy(), Qt::NoFocus);
  QCOMPARE(qt::WidgetOf(stor)->focusPolicy(), Qt::NoFocus);
  // The holder stays hidden although the form that contains it is on screen.
  QVERIFY(!qt::WidgetOf(stor)->isVisible());
}

void FormTest::labelShowsPlainTextInTextFieldColours() {
  Form form("Label", kClientWidth, kClientHeight);
  Label lbl(form);
  lbl.setWidth(11415);
  lbl.setHeight(255);
  // The cast is unchecked: it relies on the label's widget being a QLabel.
  auto* label = static_cast<QLabel*>(qt::WidgetOf(lbl));
  // Distinct colours, so that a label in the window's own colours would be seen.
  QPalette palette = label->palette();
  palette.setColor(QPalette::Base, QColor(0x10, 0x20, 0x30));
  palette.setColor(QPalette::Text, QColor(0xF0, 0xE0, 0xD0));
  palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x00));
  label->setPalette(palette);

  // Markup stays text; captions are UTF-8.
  const std::string caption = "[<b>Caf\xC3\xA9</b>] Teleport coordinates: 1AE, F5, 0 ";
  lbl.setCaption(caption);
  // The caption must come back byte for byte, with its trailing space.
  QCOMPARE(lbl.caption(), caption);
  QCOMPARE(label->text(), QString::fromUtf8(caption.c_str()));
  QCOMPARE(label->textFormat(), Qt::PlainText);

  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  // The widget is painted into an image, so the colours are judged by what is drawn, not by the
  // palette roles set on it.
  const QImage shown = label->grab().toImage();
  // The right end holds no text: it shows the text field's background.
  QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() / 2), QColor(0x10, 0x20, 0x30));
  bool textColourSeen = false;
  for (int y = 0; y < shown.height() && !textColourSeen; ++y) {
    // Searches only the left half, where the text begins, and stops at the first pixel of exactly
    // the text colour. Smoothed glyph edges are blends and do not count.
    for (int x = 0; x < shown.width() / 2 && !textColourSeen; ++x) {
      textColourSeen = shown.pixelColor(x, y) == QColor(0xF0, 0xE0, 0xD0);
    }
  }
  QVERIFY(textColourSeen);

  // A screen reader reads the status text.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->text(QAccessible::Name), QString::fromUtf8(caption.c_str()));
}

void FormTest::menusHoldItemsWithProgramSetCheckMarks() {
  Form form("Menus", kClientWidth, kClientHeight);
  Menu file(form, "&File");
  Menu level(form, "&Level");
  MenuItemArray items(level, {"Level 0 (main world)", "Level 1", "Level 2", "Level 3", "Level 4",
                              "Level 5 (Gargoyle world)"});
  std::vector<std::int16_t> clicks;
  items.onClick([&](std::int16_t index) { clicks.push_back(index); });
  // The mark is set before the form is first shown and must already be there when the menu opens.
  items.setChecked(0, true);

  auto* bar = qt::WindowOf(form)->menuBar();
  QCOMPARE(bar->actions().size(), 2);
  QCOMPARE(bar->actions().at(0)->text(), QString("&File"));
  QCOMPARE(bar->actions().at(1)->text(), QString("&Level"));
  QCOMPARE(items.count(), std::int16_t{6});
  QCOMPARE(qt::MenuOf(level)->actions().size(), 6);
  QCOMPARE(qt::ActionOf(items, 5)->text(), QString("Level 5 (Gargoyle world)"));
  for (std::int16_t i = 0; i < 6; ++i) {
    QVERIFY(qt::ActionOf(items, i)->isCheckable());
    // No item may claim a key of its own.
    QVERIFY(qt::ActionOf(items, i)->shortcut().isEmpty());
    QCOMPARE(items.isChecked(i), i == 0);
    QCOMPARE(qt::ActionOf(items, i)->isChecked(), i == 0);
  }

  form.show();
  QApplication::setActiveWindow(qt::WindowOf(form));
  QVERIFY(QTest::qWaitForWindowActive(qt::WindowOf(form)));

  // The user opens the Level menu and clicks item 3; the click alone moves no mark.
  QTest::mouseClick(bar, Qt::LeftButton, {},
                    bar->actionGeometry(qt::MenuOf(level)->menuAction()).center());
  QTRY_VERIFY(qt::MenuOf(level)->isVisible());
  QTest::mouseClick(qt::MenuOf(level), Qt::LeftButton, {},
                    qt::MenuOf(level)->actionGeometry(qt::ActionOf(items, 3)).center());
  QTRY_COMPARE(clicks.size(), std::size_t{1});
  QCOMPARE(clicks.front(), std::int16_t{3});
  // Qt switches the mark of a checkable action by itself when it is clicked, so an unmarked item
  // here means the array has put the mark back.
  QVERIFY(!items.isChecked(3));
  QVERIFY(!qt::ActionOf(items, 3)->isChecked());
  QVERIFY(qt::ActionOf(items, 0)->isChecked());

  // Clicking the checked item keeps its mark; the handler gets its index all the same.
  qt::ActionOf(items, 0)->trigger();
  // trigger() calls the handler before it returns, so no retry is needed. Left to Qt, this click
  // would have cleared the mark of item 0.
  QCOMPARE(clicks.back(), std::int16_t{0});
  QVERIFY(qt::ActionOf(items, 0)->isChecked());

  // Not an exclusive group: the program may set any marks, and they show in the menu and
  // to screen readers.
  items.setChecked(0, false);
  // Two marks at once, on 3 and 5, would be impossible in an exclusive group.
  items.setChecked(3, true);
  items.setChecked(5, true);
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(qt::MenuOf(level));
  QVERIFY(menu != nullptr);
  QCOMPARE(menu->childCount(), 6);
  for (int i = 0; i < 6; ++i) {
    QAccessibleInterface* item = menu->child(i);
    QCOMPARE(item->text(QAccessible::Name),
             qt::ActionOf(items, static_cast<std::int16_t>(i))->text());
    QVERIFY(item->state().checkable);
    // The state is a bit field, which QCOMPARE cannot take by reference, hence the cast.
    QCOMPARE(static_cast<bool>(item->state().checked), i == 3 || i == 5);
    QCOMPARE(items.isChecked(static_cast<std::int16_t>(i)), i == 3 || i == 5);
  }
}

void FormTest::fileMenuWithoutItemsOpensNothing() {
  Form form("File", kClientWidth, kClientHeight);
  Menu file(form, "&File");
  Menu level(form, "&Level");
  MenuItemArray items(level, {"Level 0 (main world)"});
  form.show();
  QApplication::setActiveWindow(qt::WindowOf(form));
  QVERIFY(QTest::qWaitForWindowActive(qt::WindowOf(form)));

  auto* bar = qt::WindowOf(form)->menuBar();
  QVERIFY(qt::MenuOf(file)->actions().isEmpty());
  QTest::mouseClick(bar, Qt::LeftButton, {},
                    bar->actionGeometry(qt::MenuOf(file)->menuAction()).center());
  // Waits so that a menu that opens late would be caught.
  QTest::qWait(50);
  QVERIFY(!qt::MenuOf(file)->isVisible());
  QCOMPARE(QApplication::activePopupWidget(), nullptr);

  // Its access key opens nothing either.
  QTest::keyClick(qt::WindowOf(form), Qt::Key_F, Qt::AltModifier);
  QTest::qWait(50);
  QVERIFY(!qt::MenuOf(file)->isVisible());
}

void FormTest::menuItemIndexOutsideTheArrayFails() {
  Form form("Index", kClientWidth, kClientHeight);
  Menu level(form, "&Level");
  MenuItemArray items(level, {"Level 0 (main world)", "Level 1"});
  // The values are just below the range, the count itself (the first index past the end) and the
  // largest 16-bit value.
  for (std::int16_t index : {std::int16_t{-1}, std::int16_t{2}, std::int16_t{32767}}) {
    // Caught by hand, not with the macro used below, because the kind and the text of the error
    // are examined too.
    try {
      items.setChecked(index, true);
      QFAIL("an index outside the array was accepted");
    } catch (const FatalError& error) {
      QCOMPARE(error.kind(), ErrorKind::IndexOutOfRange);
      // The message must name the offending index, for instance "32767".
      QVERIFY(std::string(error.what()).find(std::to_string(index)) != std::string::npos);
    }
    QVERIFY_THROWS_EXCEPTION(FatalError, items.isChecked(index));
  }
  // A refused call must leave the marks of the real items untouched.
  QVERIFY(!items.isChecked(0));
  QVERIFY(!items.isChecked(1));
}

void FormTest::informationBoxIsModalWithSelectableText() {
  Form form("Owner", kClientWidth, kClientHeight);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));

  const std::string text = "[Castle <i>keep</i>]\n\nAlt+214 Teleport coordinates: 1AE, F5, 0 ";
  const QString expected = QString::fromStdString(text);
  // Shows after the call that the checks ran while ShowInformation was blocking.
  bool checked = false;
  QString copied;
  // Armed before ShowInformation, which does not return until the box is closed. Capturing locals
  // by reference works because they outlive that call.
  WhenModalBoxShows([&](QMessageBox* box) {
    checked = true;
    QCOMPARE(box->windowTitle(), QString("Teleport coordinates"));
    QCOMPARE(box->text(), expected);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->standardButton(box->buttons().front()), QMessageBox::Ok);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QCOMPARE(box->parentWidget(), qt::WindowOf(form));

    // Keyboard selection and Ctrl+C copy the text.
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    // The name in the lookup is the one Qt gives the text label inside its message box; the test
    // depends on it.
    QVERIFY(label != nullptr);
    QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    // Ctrl+A and Ctrl+C act on the text only when the label has the focus.
    label->setFocus();
    QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Teleport coordinates"));
    QAccessibleInterface* labelAccessible = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(labelAccessible->text(QAccessible::Name), expected);
  });
  tolvarn::platform::ShowInformation(form, text, "Teleport coordinates");
  QVERIFY(checked);
  // The markup, the empty line and the trailing space must all survive the copy.
  QCOMPARE(copied, expected);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void FormTest::ctrlCCopiesTheWholeBoxUnlessTextIsSelected_data() {
  QTest::addColumn<QString>("focus");  // where Ctrl+C is pressed
  QTest::addColumn<bool>("select");    // a part of the first line selected with the mouse first
  QTest::newRow("right after the box opens") << "button" << false;
  QTest::newRow("in the text, nothing selected") << "label" << false;
  QTest::newRow("in the text, a part selected") << "label" << true;
}

void FormTest::ctrlCCopiesTheWholeBoxUnlessTextIsSelected() {
  QFETCH(QString, focus);
  QFETCH(bool, select);
  Form form("Owner", kClientWidth, kClientHeight);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));

  const std::string text = "[Castle]\r\n\r\nAlt+214 Teleport coordinates: 1AE, F5, 0 ";
  // Cleared so that text left by an earlier row or test cannot pass for a fresh copy.
  QGuiApplication::clipboard()->clear();
  QString copied;
  QString selected;
  WhenModalBoxShows([&](QMessageBox* box) {
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    QVERIFY(label != nullptr);
    // The OK button has the focus when the box opens.
    QWidget* target = box->buttons().front();
    if (focus == "label") {
      target = label;
      label->setFocus();
    }
    if (select) {
      // Drag over "[Cas" on the first line.
      const QFontMetrics metrics = label->fontMetrics();
      // Half a line below the top, so the drag runs through the middle of the first line.
      const int y = label->contentsRect().top() + metrics.height() / 2;
      const QPoint from(label->contentsRect().left() + 1, y);
      const QPoint to(from.x() + metrics.horizontalAdvance("[Cas") - 1, y);
      QTest::mousePress(label, Qt::LeftButton, {}, from);
      QTest::mouseMove(label, to);
      QTest::mouseRelease(label, Qt::LeftButton, {}, to);
      // Kept before the key press as the reference: the copy must equal what was really selected,
      // even if the drag caught a letter more or less.
      selected = label->selectedText();
      QVERIFY2(!selected.isEmpty(), "the drag selected nothing");
    }
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();
  });
  tolvarn::platform::ShowInformation(form, text, "Teleport coordinates");

  if (select) {
    QCOMPARE(copied, selected);
    QVERIFY(QString::fromStdString(text).startsWith(copied));
    return;
  }
  // The whole box is copied as title, text and button captions, each between rules, with CR LF
  // line ends. The text goes in unchanged, and three spaces follow the button's caption.
  const QString rule = "---------------------------\r\n";
  QCOMPARE(copied, rule + "Teleport coordinates\r\n" + rule + QString::fromStdString(text) +
                       "\r\n" + rule + "OK   \r\n" + rule);
}

void FormTest::boxIsWideEnoughForItsTitleAndFirstLine_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("short text, long title") << "File not found: location.txt";
  QTest::newRow("long first line")
      << "File not found: lev3.bmp: there is no such file in /home/ann/maps/of/the/north";
  // Only the part before the line feed has to fit on one line; the second line shows that later
  // lines are left out of the measure.
  QTest::newRow("long first line, more lines")
      << "Bad picture: lev3.bmp: the header says 4096 by 4096 pixels at 24 bits\nread at "
         "offset 54";
}

void FormTest::boxIsWideEnoughForItsTitleAndFirstLine() {
  QFETCH(QString, text);
  Form form("Owner", kClientWidth, kClientHeight);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));

  const QString title = "Tolvarn teleport location tool";
  int boxWidth = 0;
  int titleWidth = 0;
  WhenModalBoxShows([&](QMessageBox* box) {
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    QVERIFY(label != nullptr);
    // Measured while the box is open, since it is gone once ShowInformation returns.
    boxWidth = box->width();
    // The title is measured in the font Qt uses for its own subwindow title bars, which may differ
    // from the text's font.
    titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
    // The first line alone, at the label's width, takes one line.
    QLabel probe(text.section('\n', 0, 0));
    // The probe needs the label's font and word wrap: if the line did not fit the label's width,
    // it would wrap and heightForWidth would give two lines or more.
    probe.setFont(label->font());
    probe.setWordWrap(true);
    QCOMPARE(probe.heightForWidth(label->width()), QFontMetrics(label->font()).height());
  });
  tolvarn::platform::ShowInformation(form, text.toStdString(), title.toStdString());
  // Room for the title and a title bar's icon and three buttons beside it.
  QVERIFY2(boxWidth >= titleWidth + 120,
           qPrintable(QString("box %1 px for a title of %2 px").arg(boxWidth).arg(titleWidth)));
}

// The generated file is included below because a Q_OBJECT class defined in a .cpp file needs its
// meta-object code in the same unit.
QTEST_MAIN(FormTest)
#include "form_test.moc"
