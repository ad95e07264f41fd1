// The form and its simple controls on Qt's widgets, beyond what every backend promises
// (tests/platform_any): the outer size before the first show, the label's colours, the
// menus as the menu bar and screen readers show them, and the information box.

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
#include <string>
#include <vector>

#include "platform/label.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/qt/qt_access.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::platform::Form;
using tolvarn::platform::Label;
using tolvarn::platform::Menu;
using tolvarn::platform::MenuItemArray;

namespace {

// At 15 units a pixel, 11415 / 15 = 761 and 7935 / 15 = 529.
constexpr float kClientWidth = 11415.0f;  // 761 pixels
constexpr float kClientHeight = 7935.0f;  // 529 pixels

// Runs `check` on the next modal box once it is up, then closes it with Return. Fails the
// test (rather than hanging) when no box comes within five seconds.
void WhenModalBoxShows(std::function<void(QMessageBox*)> check) {
  // Call this before the step that opens the box: that step blocks in the box's own event loop,
  // and the timer fires inside it. Timer and counter are on the heap because this function has
  // returned by then. Whatever the check captures by reference must live until the box is closed.
  auto* timer = new QTimer;
  auto* waited = new int(0);
  QObject::connect(timer, &QTimer::timeout, [timer, waited, check] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The counter rises only on ticks without a box. At 10 ms a tick, the 500th comes after about
    // five seconds and falls through to the failure below.
    if (box == nullptr && ++*waited < 500) {
      return;
    }
    // Stopped before the check runs, because the check and the key press may process events, and
    // another tick would use the deleted counter. The timer is deleted later since this code runs
    // from its own signal.
    timer->stop();
    timer->deleteLater();
    delete waited;
    if (box == nullptr) {
      qFatal("no modal box appeared");
    }
    // A failed QVERIFY or QCOMPARE inside the check returns only from the check, so the box is
    // still closed by the Return below.
    check(box);
    QTest::keyClick(box, Qt::Key_Return);
  });
  timer->start(10);
}

}  // namespace

// Each test builds its own form and reaches through the qt access functions to the widgets behind
// it, so that what Qt really shows is compared with what the platform classes report.
class FormTest : public QObject {
  Q_OBJECT

 private slots:
  void outerSizeIsClientPlusAllowanceBeforeTheFirstShow();
  void loadComesOnceWhenShownAgainAfterHiding();
  void repaintsRaiseNoSizeNotification();
  void labelShowsPlainTextInTextFieldColours();
  void menusShowTheirItemsAndMarksToScreenReaders();
  void fileMenuWithoutItemsOpensNothing();
  void informationBoxIsModalWithSelectableText();
  void ctrlCCopiesTheWholeBoxUnlessTextIsSelected_data();
  void ctrlCCopiesTheWholeBoxUnlessTextIsSelected();
  void boxIsWideEnoughForItsTitleAndFirstLine_data();
  void boxIsWideEnoughForItsTitleAndFirstLine();
};

void FormTest::outerSizeIsClientPlusAllowanceBeforeTheFirstShow() {
  Form form("Tolvarn teleport location tool (2008, \xC3\xA9xample)", kClientWidth, kClientHeight);
  Menu file(form, "&File");
  Menu level(form, "&Level");
  MenuItemArray items(level, {"Level 0 (main world)", "Level 1"});
  // Before the first show the outer size is the client size plus a fixed allowance: 11415 + 125 =
  // 11540 wide and 7935 + 700 = 8635 high.
  QCOMPARE(form.width(), kClientWidth + 125.0f);
  QCOMPARE(form.height(), kClientHeight + 700.0f);

  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  QCOMPARE(qt::ClientAreaOf(form)->size(), QSize(761, 529));
  // The client area lies wholly under the menu bar.
  auto* window = qt::WindowOf(form);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar of 22 rows from 0
  // has its bottom at 21, and the client area starts at 22.
  QCOMPARE(qt::ClientAreaOf(form)->geometry().top(), window->menuBar()->geometry().bottom() + 1);
}

void FormTest::loadComesOnceWhenShownAgainAfterHiding() {
  Form form("Load", kClientWidth, kClientHeight);
  int loads = 0;
  form.onLoad([&] { ++loads; });
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  // Hidden through Qt's window and not through the form, so the second show() has to know by
  // itself that the load notification was already given.
  qt::WindowOf(form)->hide();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  QCOMPARE(loads, 1);
}

void FormTest::repaintsRaiseNoSizeNotification() {
  Form form("Size", kClientWidth, kClientHeight);
  int sizes = 0;
  form.onResize([&] { ++sizes; });
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  // Showing the form gives exactly one size notification; this is the count that the repaint must
  // leave alone.
  QCOMPARE(sizes, 1);
  qt::WindowOf(form)->update();
  // update() only schedules the repaint. The wait lets the event loop carry it out, and without it
  // the count would be compared too early.
  QTest::qWait(50);
  QCOMPARE(sizes, 1);
}

void FormTest::labelShowsPlainTextInTextFieldColours() {
  Form form("Label", kClientWidth, kClientHeight);
  Label lbl(form);
  lbl.setWidth(11415);
  lbl.setHeight(255);
  auto* label = static_cast<QLabel*>(qt::WidgetOf(lbl));
  // Distinct colours, so that a label in the window's own colours would be seen.
  QPalette palette = label->palette();
  // Base and Text are the palette's roles for text fields, Window and WindowText the ones a QLabel
  // uses by default. The label must pick the first pair.
  palette.setColor(QPalette::Base, QColor(0x10, 0x20, 0x30));
  palette.setColor(QPalette::Text, QColor(0xF0, 0xE0, 0xD0));
  palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x00));
  label->setPalette(palette);

  // Markup stays text; captions are UTF-8.
  const std::string caption = "[<b>Caf\xC3\xA9</b>] Teleport coordinates: 1AE, F5, 0 ";
  // The caption goes in as UTF-8 bytes and must come back unchanged, with its tags and its
  // trailing space.
  lbl.setCaption(caption);
  QCOMPARE(lbl.caption(), caption);
  QCOMPARE(label->text(), QString::fromUtf8(caption.c_str()));
  QCOMPARE(label->textFormat(), Qt::PlainText);

  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  const QImage shown = label->grab().toImage();
  // The right end holds no text: it shows the text field's background.
  QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() / 2), QColor(0x10, 0x20, 0x30));
  // Smoothed glyph edges blend the two colours, so the scan of the left half, where the caption
  // starts, asks for just one pixel of the pure text colour.
  bool textColourSeen = false;
  for (int y = 0; y < shown.height() && !textColourSeen; ++y) {
    for (int x = 0; x < shown.width() / 2 && !textColourSeen; ++x) {
      textColourSeen = shown.pixelColor(x, y) == QColor(0xF0, 0xE0, 0xD0);
    }
  }
  QVERIFY(textColourSeen);

  // A screen reader reads the status text.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
  // Checked first, as the next line goes through the pointer.
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->text(QAccessible::Name), QString::fromUtf8(caption.c_str()));
}

void FormTest::menusShowTheirItemsAndMarksToScreenReaders() {
  Form form("Menus", kClientWidth, kClientHeight);
  Menu file(form, "&File");
  Menu level(form, "&Level");
  MenuItemArray items(level, {"Level 0 (main world)", "Level 1", "Level 2", "Level 3", "Level 4",
                              "Level 5 (Gargoyle world)"});
  auto* bar = qt::WindowOf(form)->menuBar();
  QCOMPARE(bar->actions().size(), 2);
  QCOMPARE(bar->actions().at(0)->text(), QString("&File"));
  QCOMPARE(bar->actions().at(1)->text(), QString("&Level"));
  QCOMPARE(qt::MenuOf(level)->actions().size(), 6);
  QCOMPARE(qt::ActionOf(items, 5)->text(), QString("Level 5 (Gargoyle world)"));
  // Every item can carry a mark, and none has a shortcut of its own.
  for (std::int16_t i = 0; i < 6; ++i) {
    QVERIFY(qt::ActionOf(items, i)->isCheckable());
    QVERIFY(qt::ActionOf(items, i)->shortcut().isEmpty());
  }

  // Clicking the checked item keeps its mark, when the action is triggered directly too.
  std::vector<std::int16_t> clicks;
  items.onClick([&](std::int16_t index) { clicks.push_back(index); });
  items.setChecked(0, true);
  // Triggering a checkable QAction flips its mark before the handlers hear of it, so item 0 would
  // end up unchecked unless the mark were put back.
  qt::ActionOf(items, 0)->trigger();
  // Exactly one entry: the click is reported once, and the setChecked call before it reports none.
  QCOMPARE(clicks, std::vector<std::int16_t>{0});
  QVERIFY(qt::ActionOf(items, 0)->isChecked());

  items.setChecked(0, false);
  // Two marks at once: the items are independent, and marking one does not clear another.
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
    // The state is a bit field, so it is cast to bool to compare with the expected marks on items
    // 3 and 5.
    QCOMPARE(static_cast<bool>(item->state().checked), i == 3 || i == 5);
  }
}

void FormTest::fileMenuWithoutItemsOpensNothing() {
  Form form("File", kClientWidth, kClientHeight);
  Menu file(form, "&File");
  Menu level(form, "&Level");
  MenuItemArray items(level, {"Level 0 (main world)"});
  form.show();
  // The access key pressed further down works only in the active window, so the test activates the
  // form and waits for that.
  QApplication::setActiveWindow(qt::WindowOf(form));
  QVERIFY(QTest::qWaitForWindowActive(qt::WindowOf(form)));

  auto* bar = qt::WindowOf(form)->menuBar();
  QVERIFY(qt::MenuOf(file)->actions().isEmpty());
  // The click goes to the middle of the File title, in the menu bar's own coordinates.
  QTest::mouseClick(bar, Qt::LeftButton, {},
                    bar->actionGeometry(qt::MenuOf(file)->menuAction()).center());
  QTest::qWait(50);
  QVERIFY(!qt::MenuOf(file)->isVisible());
  // Rules out a popup of any kind, not only the File menu's own.
  QCOMPARE(QApplication::activePopupWidget(), nullptr);

  // Its access key opens nothing either.
  QTest::keyClick(qt::WindowOf(form), Qt::Key_F, Qt::AltModifier);
  QTest::qWait(50);
  QVERIFY(!qt::MenuOf(file)->isVisible());
}

void FormTest::informationBoxIsModalWithSelectableText() {
  Form form("Owner", kClientWidth, kClientHeight);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));

  // The tags, the blank line and the trailing space would be changed or lost if the box took the
  // text for markup.
  const std::string text = "[Castle <i>keep</i>]\n\nAlt+214 Teleport coordinates: 1AE, F5, 0 ";
  const QString expected = QString::fromStdString(text);
  bool checked = false;
  QString copied;
  WhenModalBoxShows([&](QMessageBox* box) {
    // Set first, so that a comparison failing further down is not also reported as a box that
    // never came.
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
    QVERIFY(label != nullptr);
    QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    label->setFocus();
    // Ctrl+A selects the whole text, so the Ctrl+C after it must copy all of it and nothing of the
    // title or button.
    QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Teleport coordinates"));
    QAccessibleInterface* labelAccessible = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(labelAccessible->text(QAccessible::Name), expected);
  });
  // Returns only once the box is closed, so the results the check stored can be read right after
  // it.
  tolvarn::platform::ShowInformation(form, text, "Teleport coordinates");
  QVERIFY(checked);
  QCOMPARE(copied, expected);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void FormTest::ctrlCCopiesTheWholeBoxUnlessTextIsSelected_data() {
  QTest::addColumn<QString>("focus");  // where Ctrl+C is pressed
  QTest::addColumn<bool>("select");    // a part of the first line selected with the mouse first
  // Two of the rows expect the whole box on the clipboard; only the one with a selection expects a
  // part of the text.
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
  // The clipboard outlives each row, so text left by the row before could otherwise pass for a
  // fresh copy.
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
      // Half a line's height below the top of the contents puts the pointer in the middle of the
      // first line.
      const int y = label->contentsRect().top() + metrics.height() / 2;
      const QPoint from(label->contentsRect().left() + 1, y);
      // One pixel short of the width of "[Cas", so the drag ends within the last of these letters.
      const QPoint to(from.x() + metrics.horizontalAdvance("[Cas") - 1, y);
      QTest::mousePress(label, Qt::LeftButton, {}, from);
      QTest::mouseMove(label, to);
      QTest::mouseRelease(label, Qt::LeftButton, {}, to);
      // Taken from the label and not assumed to be "[Cas", because the letter the drag ends on
      // depends on the font's widths.
      selected = label->selectedText();
      QVERIFY2(!selected.isEmpty(), "the drag selected nothing");
    }
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();
  });
  tolvarn::platform::ShowInformation(form, text, "Teleport coordinates");

  if (select) {
    QCOMPARE(copied, selected);
    // Also shows that the selection starts at the first character and that no title or rule was
    // copied with it.
    QVERIFY(QString::fromStdString(text).startsWith(copied));
    return;
  }
  // The same rule stands before the title and after the title, the text and the button. The text
  // keeps its own CR LF breaks.
  const QString rule = "---------------------------\r\n";
  QCOMPARE(copied, rule + "Teleport coordinates\r\n" + rule + QString::fromStdString(text) +
                       "\r\n" + rule + "OK   \r\n" + rule);
}

void FormTest::boxIsWideEnoughForItsTitleAndFirstLine_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("short text, long title") << "File not found: location.txt";
  QTest::newRow("long first line")
      << "File not found: lev3.bmp: there is no such file in /home/ann/maps/of/the/north";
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
    // Measured while the box is open, and compared only after it has closed.
    boxWidth = box->width();
    titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
    // The first line alone, at the label's width, takes one line.
    QLabel probe(text.section('\n', 0, 0));
    probe.setFont(label->font());
    // With word wrap on, heightForWidth grows with each line the text needs, so a height of one
    // font line proves that the first line fits without a break.
    probe.setWordWrap(true);
    QCOMPARE(probe.heightForWidth(label->width()), QFontMetrics(label->font()).height());
  });
  tolvarn::platform::ShowInformation(form, text.toStdString(), title.toStdString());
  // Room for the title and a title bar's icon and three buttons beside it.
  QVERIFY2(boxWidth >= titleWidth + 120,
           qPrintable(QString("box %1 px for a title of %2 px").arg(boxWidth).arg(titleWidth)));
}

QTEST_MAIN(FormTest)
#include "form_test.moc"
