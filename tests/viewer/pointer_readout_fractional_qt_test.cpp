// The pointer readout on a screen with a fractional number of device pixels to the logical
// pixel (run with QT_SCALE_FACTOR at 1.25, 1.5, 1.75 and 2): the map pixel that the window
// shows in a device pixel is the one the readout names for the pointer there, at every phase
// of the scroll position against a tile.

#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/qt_access.h"
#include "tests/viewer/map_files.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

// The device pixels to the logical pixel that the run asked for.
double RequestedScale() { return qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble(); }

// The first device pixel of the window whose top-left corner lies at or past logical `at`.
int FirstDevicePixel(int at, double scale) {
  int device = static_cast<int>(std::floor(at * scale));
  while (device / scale < at) {
    ++device;
  }
  return device;
}

// The tile coordinates that a status text gives.
QPoint StatusTile(const QString& status) {
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral(": ([0-9A-F-]+), ([0-9A-F-]+), \\d+ $")).match(status);
  return match.hasMatch()
             ? QPoint(match.captured(1).toInt(nullptr, 16), match.captured(2).toInt(nullptr, 16))
             : QPoint(-1000, -1000);
}

}  // namespace

class PointerReadoutFractionalTest : public QObject {
  Q_OBJECT

 private slots:
  void drawnTileIsTheOneTheReadoutNames_data();
  void drawnTileIsTheOneTheReadoutNames();
};

void PointerReadoutFractionalTest::drawnTileIsTheOneTheReadoutNames_data() {
  QTest::addColumn<int>("hs");
  QTest::addColumn<int>("vs");
  // Every phase of the scroll position against a tile, odd and even.
  QTest::newRow("hs 16, vs 19") << 16 << 19;
  QTest::newRow("hs 17, vs 18") << 17 << 18;
  QTest::newRow("hs 18, vs 17") << 18 << 17;
  QTest::newRow("hs 19, vs 16") << 19 << 16;
  QTest::newRow("hs 283, vs 531") << 283 << 531;
}

void PointerReadoutFractionalTest::drawnTileIsTheOneTheReadoutNames() {
  QFETCH(int, hs);
  QFETCH(int, vs);
  MapFolder folder("-1\r\n", ReadoutLevels());
  QVERIFY(folder.ok());
  frmMain form;
  form.show();
  QWidget* top = qt::WindowOf(form);
  QVERIFY(QTest::qWaitForWindowExposed(top));
  QWindow* window = top->windowHandle();
  const double scale = RequestedScale();
  QCOMPARE(window->devicePixelRatio(), scale);
  form.level_Click(1);
  form.hs.setValue(static_cast<std::int16_t>(hs));
  form.vs.setValue(static_cast<std::int16_t>(vs));
  QCoreApplication::processEvents();
  const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
  const MapPattern map = LevelMap(1);

  // Every device column across the first 13 logical columns of the view (at least two tile
  // edges) on one row, and every device row across the first 13 rows on one column.
  QWidget* viewport = qt::WidgetOf(form.Picture1);
  const QPoint origin = viewport->mapTo(top, viewport->contentsRect().topLeft());
  std::vector<QPoint> devices;
  const int row = FirstDevicePixel(origin.y() + 6, scale);
  const int column = FirstDevicePixel(origin.x() + 6, scale);
  for (int x = FirstDevicePixel(origin.x(), scale); x < FirstDevicePixel(origin.x() + 13, scale);
       ++x) {
    devices.emplace_back(x, row);
  }
  for (int y = FirstDevicePixel(origin.y(), scale); y < FirstDevicePixel(origin.y() + 13, scale);
       ++y) {
    devices.emplace_back(column, y);
  }
  for (const QPoint device : devices) {
    // The window system reports the pointer in a device pixel at its top-left corner.
    const QPointF local(device.x() / scale, device.y() / scale);
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                        QEvent::MouseMove, Qt::NoModifier, 0);
    QCoreApplication::processEvents();
    const QString status = QString::fromStdString(form.lbl.caption());
    const QPoint named = StatusTile(status);
    const std::uint32_t colour = (shown.pixel(device) & 0xFFFFFFu) ^ map.salt;
    const QPoint drawn(static_cast<int>(colour >> 12) / 4, static_cast<int>(colour & 0xFFF) / 4);
    QVERIFY2(named == drawn,
             qPrintable(QStringLiteral("device pixel (%1, %2) shows tile (%3, %4), the readout "
                                       "names (%5, %6): %7")
                            .arg(device.x())
                            .arg(device.y())
                            .arg(drawn.x())
                            .arg(drawn.y())
                            .arg(named.x())
                            .arg(named.y())
                            .arg(status)));
  }
}

QTEST_MAIN(PointerReadoutFractionalTest)
#include "pointer_readout_fractional_qt_test.moc"
