// The pointer readout on a screen with two device pixels to the logical pixel: one map
// pixel is one logical pixel, both on screen and in the readout. Run with QT_SCALE_FACTOR=2.

#include <QApplication>
#include <QImage>
#include <QWindow>
#include <QtTest>
#include <string>

#include "platform/qt/qt_access.h"
#include "tests/viewer/window_fixture.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

// Single-pixel areas on level 1 name exactly one map pixel each.
const std::string kLocations =
    "1,137,71,137,71\r\nPixel 137 71\r\n"
    "1,300,250,300,250\r\nPixel 300 250\r\n"
    "-1\r\n";

}  // namespace

class PointerReadoutHighDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void readoutNamesTheMapPixelUnderThePointer_data();
  void readoutNamesTheMapPixelUnderThePointer();
};

void PointerReadoutHighDpiTest::readoutNamesTheMapPixelUnderThePointer_data() {
  QTest::addColumn<QPoint>("inner");
  QTest::addColumn<QString>("status");
  QTest::newRow("on 137,71") << QPoint(37, 21)
                             << QStringLiteral("[Pixel 137 71] Teleport coordinates: 22, 11, 1 ");
  QTest::newRow("right of it") << QPoint(38, 21)
                               << QStringLiteral(
                                      "[Unnamed location] Teleport coordinates: 22, 11, 1 ");
  QTest::newRow("below it") << QPoint(37, 22)
                            << QStringLiteral(
                                   "[Unnamed location] Teleport coordinates: 22, 12, 1 ");
  QTest::newRow("on 300,250") << QPoint(200, 200)
                              << QStringLiteral("[Pixel 300 250] Teleport coordinates: 4B, 3E, 1 ");
}

void PointerReadoutHighDpiTest::readoutNamesTheMapPixelUnderThePointer() {
  QFETCH(QPoint, inner);
  QFETCH(QString, status);
  MapFolder folder(kLocations, ReadoutLevels());
  QVERIFY(folder.ok());
  frmMain form;
  QVERIFY(ShowForm(form));
  QCOMPARE(Window(form)->devicePixelRatio(), 2.0);
  form.level_Click(1);
  form.hs.setValue(100);
  form.vs.setValue(50);

  MoveTo(form, inner.x(), inner.y());
  QCOMPARE(QString::fromStdString(form.lbl.caption()), status);

  // On screen, the two by two device pixels under the pointer show that map pixel.
  const QImage shown = qt::WidgetOf(form.Picture1)->grab().toImage();
  QCOMPARE(shown.devicePixelRatio(), 2.0);
  const QPoint device = (qt::WidgetOf(form.Picture1)->contentsRect().topLeft() + inner) * 2;
  const std::uint32_t expected = LevelMap(1).pixel(100 + inner.x(), 50 + inner.y());
  for (const QPoint offset : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
    QCOMPARE(shown.pixel(device + offset) & 0xFFFFFFu, expected);
  }
}

QTEST_MAIN(PointerReadoutHighDpiTest)
#include "pointer_readout_hidpi_test.moc"
