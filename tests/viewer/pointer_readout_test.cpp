// The pointer readout through real pointer events on the shown window: the status line on
// every move, the message box on a left press, nothing for other buttons.

#include <QApplication>
#include <QtTest>
#include <string>

#include "platform/qt/qt_access.h"
#include "tests/viewer/window_fixture.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

// Castle is the worked example; Edge is small enough to probe its borders; Past the edge
// lies right of level 1's map, where only a wide viewport reaches.
const std::string kLocations =
    "0,1700,950,1800,1000\r\nCastle\r\n"
    "0,20,20,30,30\r\nEdge\r\n"
    "1,1024,0,1090,20\r\nPast the edge\r\n"
    "-1\r\n";

const QString kCastleStatus = QStringLiteral("[Castle] Teleport coordinates: 1AE, F5, 0 ");
const QString kCastleMessage =
    QStringLiteral("[Castle]\r\n\r\nAlt+214 Teleport coordinates: 1AE, F5, 0 ");

QString Status(const frmMain& form) { return QString::fromStdString(form.lbl.caption()); }

}  // namespace

class PointerReadoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<MapFolder>(kLocations, ReadoutLevels());
    QVERIFY(folder_->ok());
  }
  void cleanup() { folder_.reset(); }

  void workedExample();
  void movesAlikeWhateverButtonsAreHeld_data();
  void movesAlikeWhateverButtonsAreHeld();
  void positionsOutsideTheViewportWhileAButtonIsHeld();
  void otherButtonsDoNothing_data();
  void otherButtonsDoNothing();
  void leftPressWithModifiers_data();
  void leftPressWithModifiers();
  void pressAfterScrollingReportsTheNewPoint();
  void viewportPixelIsMapPixel_data();
  void viewportPixelIsMapPixel();
  void beyondTheMapAndNegativePositions();

 private:
  std::unique_ptr<MapFolder> folder_;
};

void PointerReadoutTest::workedExample() {
  frmMain form;
  QVERIFY(ShowForm(form));
  form.hs.setValue(1500);
  form.vs.setValue(900);

  MoveTo(form, 223, 80);
  QCOMPARE(Status(form), kCastleStatus);

  BoxWatcher watcher;
  QTest::mouseClick(Window(form), Qt::LeftButton, {}, WindowPoint(form, 223, 80));
  // The press returns only once the box is closed, so the watcher has seen it by now.
  QCOMPARE(watcher.seen().size(), std::size_t{1});
  const SeenBox& box = watcher.seen().front();
  QCOMPARE(box.title, QStringLiteral("Teleport coordinates"));
  QCOMPARE(box.text, kCastleMessage);
  QCOMPARE(box.icon, QMessageBox::Information);
  QCOMPARE(box.buttonCount, 1);
  QVERIFY(box.okButton);
  QVERIFY(box.applicationModal);
  QCOMPARE(Status(form), kCastleStatus);
}

void PointerReadoutTest::movesAlikeWhateverButtonsAreHeld_data() {
  QTest::addColumn<Qt::MouseButtons>("buttons");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::newRow("none") << Qt::MouseButtons{} << Qt::KeyboardModifiers{};
  QTest::newRow("left") << Qt::MouseButtons{Qt::LeftButton} << Qt::KeyboardModifiers{};
  QTest::newRow("right") << Qt::MouseButtons{Qt::RightButton} << Qt::KeyboardModifiers{};
  QTest::newRow("middle") << Qt::MouseButtons{Qt::MiddleButton} << Qt::KeyboardModifiers{};
  QTest::newRow("left and right") << (Qt::LeftButton | Qt::RightButton) << Qt::KeyboardModifiers{};
  QTest::newRow("right, shift ctrl alt")
      << Qt::MouseButtons{Qt::RightButton}
      << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void PointerReadoutTest::movesAlikeWhateverButtonsAreHeld() {
  QFETCH(Qt::MouseButtons, buttons);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  frmMain form;
  QVERIFY(ShowForm(form));
  form.hs.setValue(1500);
  form.vs.setValue(900);

  SendMouse(form.Picture1, QEvent::MouseMove, {223, 80}, Qt::NoButton, buttons, modifiers);
  QCOMPARE(Status(form), kCastleStatus);
  SendMouse(form.Picture1, QEvent::MouseMove, {0, 0}, Qt::NoButton, buttons, modifiers);
  QCOMPARE(Status(form), QStringLiteral("[Unnamed location] Teleport coordinates: 177, E1, 0 "));
}

void PointerReadoutTest::positionsOutsideTheViewportWhileAButtonIsHeld() {
  frmMain form;
  QVERIFY(ShowForm(form));
  BoxWatcher watcher;

  // Pressed inside, the viewport keeps the pointer while the button is held: below it
  // (over the bar), and left of the window and above the viewport (over the menu bar).
  MoveTo(form, 5, 5);
  QTest::mousePress(Window(form), Qt::RightButton, {}, WindowPoint(form, 5, 5));
  const int below = form.Picture1.innerHeight() + 10;
  QTest::mouseMove(Window(form), WindowPoint(form, 5, below));
  QCOMPARE(Status(form), QStringLiteral("[Unnamed location] Teleport coordinates: 1, %1, 0 ")
                             .arg(QString::number(below / 4, 16).toUpper()));
  const QPoint beforeWindow = WindowPoint(form, -12, -12);
  QVERIFY(beforeWindow.x() < 0);
  QTest::mouseMove(Window(form), beforeWindow);
  QCOMPARE(Status(form), QStringLiteral("[Unnamed location] Teleport coordinates: -3, -3, 0 "));
  QTest::mouseRelease(Window(form), Qt::RightButton, {}, beforeWindow);
  QVERIFY(watcher.seen().empty());
}

void PointerReadoutTest::otherButtonsDoNothing_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("right") << Qt::RightButton;
  QTest::newRow("middle") << Qt::MiddleButton;
}

void PointerReadoutTest::otherButtonsDoNothing() {
  QFETCH(Qt::MouseButton, button);
  frmMain form;
  QVERIFY(ShowForm(form));
  form.hs.setValue(1500);
  form.vs.setValue(900);
  MoveTo(form, 223, 80);
  const QString before = Status(form);
  QCOMPARE(before, kCastleStatus);
  // Scrolled under the resting pointer, a press that wrote the label would change it.
  form.hs.setValue(0);
  form.vs.setValue(0);

  BoxWatcher watcher;
  QTest::mouseClick(Window(form), button, {}, WindowPoint(form, 223, 80));
  QTest::qWait(50);
  QVERIFY(watcher.seen().empty());
  QCOMPARE(Status(form), before);

  // Only the code 1 itself is the left button: codes that merely include it, or that no
  // button gives, show nothing either.
  for (const std::int16_t code :
       {std::int16_t{0}, std::int16_t{2}, std::int16_t{3}, std::int16_t{4}, std::int16_t{-1}}) {
    form.Picture1_MouseDown(code, 0, 223, 80);
  }
  QTest::qWait(50);
  QVERIFY(watcher.seen().empty());
  QCOMPARE(Status(form), before);
}

void PointerReadoutTest::leftPressWithModifiers_data() {
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::newRow("shift") << Qt::KeyboardModifiers{Qt::ShiftModifier};
  QTest::newRow("ctrl") << Qt::KeyboardModifiers{Qt::ControlModifier};
  QTest::newRow("alt") << Qt::KeyboardModifiers{Qt::AltModifier};
  QTest::newRow("all three") << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void PointerReadoutTest::leftPressWithModifiers() {
  QFETCH(Qt::KeyboardModifiers, modifiers);
  frmMain form;
  QVERIFY(ShowForm(form));
  form.hs.setValue(1500);
  form.vs.setValue(900);

  BoxWatcher watcher;
  QTest::mouseClick(Window(form), Qt::LeftButton, modifiers, WindowPoint(form, 223, 80));
  QCOMPARE(watcher.seen().size(), std::size_t{1});
  QCOMPARE(watcher.seen().front().text, kCastleMessage);
}

void PointerReadoutTest::pressAfterScrollingReportsTheNewPoint() {
  frmMain form;
  QVERIFY(ShowForm(form));
  MoveTo(form, 223, 80);
  const QString atOrigin = QStringLiteral("[Unnamed location] Teleport coordinates: 37, 14, 0 ");
  QCOMPARE(Status(form), atOrigin);

  // The pointer rests while the view scrolls under it.
  form.hs.setValue(1500);
  form.vs.setValue(900);
  QCOMPARE(Status(form), atOrigin);

  BoxWatcher watcher;
  QTest::mouseClick(Window(form), Qt::LeftButton, {}, WindowPoint(form, 223, 80));
  QCOMPARE(watcher.seen().size(), std::size_t{1});
  QCOMPARE(watcher.seen().front().text, kCastleMessage);
  QCOMPARE(Status(form), atOrigin);
}

void PointerReadoutTest::viewportPixelIsMapPixel_data() {
  QTest::addColumn<QPointF>("inner");
  QTest::addColumn<QString>("status");
  const QString unnamed = QStringLiteral("[Unnamed location] Teleport coordinates: ");
  const QString edge = QStringLiteral("[Edge] Teleport coordinates: ");
  QTest::newRow("3,3") << QPointF(3, 3) << unnamed + "0, 0, 0 ";
  QTest::newRow("4,4") << QPointF(4, 4) << unnamed + "1, 1, 0 ";
  QTest::newRow("fraction below a tile") << QPointF(3.75, 7.5) << unnamed + "0, 1, 0 ";
  QTest::newRow("top-left corner") << QPointF(20, 20) << edge + "5, 5, 0 ";
  QTest::newRow("half a pixel left") << QPointF(19.5, 20) << unnamed + "4, 5, 0 ";
  QTest::newRow("right edge") << QPointF(30, 25) << edge + "7, 6, 0 ";
  QTest::newRow("half a pixel right") << QPointF(30.5, 25) << unnamed + "7, 6, 0 ";
  QTest::newRow("bottom edge") << QPointF(25, 30) << edge + "6, 7, 0 ";
  QTest::newRow("a quarter below") << QPointF(25, 30.25) << unnamed + "6, 7, 0 ";
}

void PointerReadoutTest::viewportPixelIsMapPixel() {
  QFETCH(QPointF, inner);
  QFETCH(QString, status);
  frmMain form;
  QVERIFY(ShowForm(form));
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QCOMPARE(form.vs.value(), std::int16_t{0});

  SendMouse(form.Picture1, QEvent::MouseMove, inner, Qt::NoButton, {}, {});
  QCOMPARE(Status(form), status);
  // What the readout names is what the viewport shows there.
  const int x = static_cast<int>(inner.x());
  const int y = static_cast<int>(inner.y());
  QCOMPARE(form.Picture1.canvasPixel(x, y), LevelMap(0).pixel(x, y));
}

void PointerReadoutTest::beyondTheMapAndNegativePositions() {
  frmMain form;
  QVERIFY(ShowForm(form));
  // An inner width of 1100 pixels, wider than level 1's map.
  QVERIFY(ResizeClient(form, 1100 + 4 + 17, 400));
  QCOMPARE(form.Picture1.innerWidth(), 1100);
  form.level_Click(1);
  QCOMPARE(form.hs.max(), std::int16_t{-76});

  MoveTo(form, 1024, 10);
  QCOMPARE(Status(form), QStringLiteral("[Past the edge] Teleport coordinates: 100, 2, 1 "));
  MoveTo(form, 1091, 10);
  QCOMPARE(Status(form), QStringLiteral("[Unnamed location] Teleport coordinates: 110, 2, 1 "));

  // The reversed bar at its far end puts the map's left edge 76 pixels in.
  form.hs.setValue(-76);
  QCOMPARE(form.hs.value(), std::int16_t{-76});
  MoveTo(form, 0, 10);
  QCOMPARE(Status(form), QStringLiteral("[Unnamed location] Teleport coordinates: -13, 2, 1 "));
  BoxWatcher watcher;
  // The last inner pixel shows map pixel 1023, the map's last column.
  QTest::mouseClick(Window(form), Qt::LeftButton, {}, WindowPoint(form, 1099, 10));
  QCOMPARE(watcher.seen().size(), std::size_t{1});
  QCOMPARE(watcher.seen().front().text,
           QStringLiteral("[Unnamed location]\r\n\r\nAlt+214 Teleport coordinates: FF, 2, 1 "));
}

QTEST_MAIN(PointerReadoutTest)
#include "pointer_readout_test.moc"
