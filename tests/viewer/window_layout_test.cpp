// The window layout through real resizes of the shown window: the controls tile the
// client area, the scroll ranges follow the viewport, positions are pulled into range,
// and a minimised window is left alone.

#include <QApplication>
#include <QRect>
#include <QtTest>
#include <array>
#include <string>

#include "platform/qt/qt_access.h"
#include "tests/viewer/window_fixture.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

constexpr int kBar = 17;    // the bars' and the status line's design thickness, pixels
constexpr int kBorder = 4;  // the viewport's border, both sides together

QRect Geometry(const tolvarn::platform::Control& control) {
  return qt::WidgetOf(control)->geometry();
}

}  // namespace

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<MapFolder>("-1\r\n", ReadoutLevels());
    QVERIFY(folder_->ok());
  }
  void cleanup() { folder_.reset(); }

  void tilesTheClientArea_data();
  void tilesTheClientArea();
  void lengthsAsTheyReadBack_data();
  void lengthsAsTheyReadBack();
  void tinyWindowGivesEmptyControls();
  void resizeWithinRangeKeepsPositionsAndRepaints();
  void positionsPulledIntoRange();
  void viewportTallerAndWiderThanTheMap();
  void minimisedWindowIsLeftAlone();

 private:
  std::unique_ptr<MapFolder> folder_;
};

void WindowLayoutTest::tilesTheClientArea_data() {
  QTest::addColumn<QSize>("client");
  QTest::newRow("start-up") << QSize(761, 529);
  QTest::newRow("design viewport") << QSize(745 + kBar, 497 + 2 * kBar);
  QTest::newRow("small") << QSize(420, 300);
  QTest::newRow("wide") << QSize(1300, 420);
  QTest::newRow("tall") << QSize(500, 1000);
  QTest::newRow("odd") << QSize(833, 611);
}

void WindowLayoutTest::tilesTheClientArea() {
  QFETCH(QSize, client);
  frmMain form;
  QVERIFY(ShowForm(form));
  if (client != qt::ClientAreaOf(form)->size()) {
    QVERIFY(ResizeClient(form, client.width(), client.height()));
  }

  const QRect viewport = Geometry(form.Picture1);
  const QRect vertical = Geometry(form.vs);
  const QRect horizontal = Geometry(form.hs);
  const QRect status = Geometry(form.lbl);
  QCOMPARE(viewport, QRect(0, 0, client.width() - kBar, client.height() - 2 * kBar));
  // Edge to edge: each control starts on the pixel after its neighbour ends.
  QCOMPARE(vertical, QRect(viewport.right() + 1, 0, kBar, viewport.height()));
  QCOMPARE(horizontal, QRect(0, viewport.bottom() + 1, viewport.width(), kBar));
  QCOMPARE(status, QRect(0, horizontal.bottom() + 1, client.width(), kBar));
  QCOMPARE(status.bottom(), client.height() - 1);
  QCOMPARE(vertical.right(), client.width() - 1);

  const std::array<QRect, 4> controls{viewport, vertical, horizontal, status};
  const QRect corner(vertical.left(), horizontal.top(), vertical.width(), horizontal.height());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    QVERIFY(!controls[i].intersects(corner));
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      QVERIFY(!controls[i].intersects(controls[j]));
    }
  }
  // The controls and the corner together cover the client area.
  int covered = corner.width() * corner.height();
  for (const QRect& rect : controls) {
    covered += rect.width() * rect.height();
  }
  QCOMPARE(covered, client.width() * client.height());

  // Level 0's ranges follow the viewport's new inner size.
  QCOMPARE(int{form.hs.max()}, 4096 - (viewport.width() - kBorder));
  QCOMPARE(int{form.vs.max()}, 4096 - (viewport.height() - kBorder));
}

void WindowLayoutTest::lengthsAsTheyReadBack_data() {
  QTest::addColumn<QSize>("client");
  QTest::addColumn<float>("outerWidth");
  QTest::addColumn<float>("outerHeight");
  QTest::addColumn<float>("viewportWidth");
  QTest::addColumn<float>("viewportHeight");
  QTest::addColumn<float>("statusWidth");
  QTest::addColumn<float>("statusTop");
  // The outer size is the client's pixels times 15 plus the allowance, so 12000 by 9000
  // twips cannot occur; 12005 by 8995 is the nearest window.
  QTest::newRow("start-up") << QSize(761, 529) << 11540.0f << 8635.0f << 11160.0f << 7425.0f
                            << 11415.0f << 7680.0f;
  QTest::newRow("nearest 12000 by 9000")
      << QSize(792, 553) << 12005.0f << 8995.0f << 11625.0f << 7785.0f << 11880.0f << 8040.0f;
}

void WindowLayoutTest::lengthsAsTheyReadBack() {
  QFETCH(QSize, client);
  QFETCH(float, outerWidth);
  QFETCH(float, outerHeight);
  QFETCH(float, viewportWidth);
  QFETCH(float, viewportHeight);
  QFETCH(float, statusWidth);
  QFETCH(float, statusTop);
  frmMain form;
  QVERIFY(ShowForm(form));
  if (client != qt::ClientAreaOf(form)->size()) {
    QVERIFY(ResizeClient(form, client.width(), client.height()));
  }

  QCOMPARE(form.width(), outerWidth);
  QCOMPARE(form.height(), outerHeight);
  QCOMPARE(form.Picture1.left(), 0.0f);
  QCOMPARE(form.Picture1.top(), 0.0f);
  QCOMPARE(form.Picture1.width(), viewportWidth);
  QCOMPARE(form.Picture1.height(), viewportHeight);
  QCOMPARE(form.hs.width(), viewportWidth);
  QCOMPARE(form.hs.top(), viewportHeight);
  QCOMPARE(form.vs.left(), viewportWidth);
  QCOMPARE(form.vs.height(), viewportHeight);
  QCOMPARE(form.lbl.width(), statusWidth);
  QCOMPARE(form.lbl.top(), statusTop);
}

void WindowLayoutTest::tinyWindowGivesEmptyControls() {
  frmMain form;
  QVERIFY(ShowForm(form));
  form.level_Click(1);
  // Asks for a viewport of -105 by -135 twips.
  const QSize client(10, 25);
  qt::WindowOf(form)->setMinimumSize(0, 0);
  qt::WindowOf(form)->resize(client +
                             (qt::WindowOf(form)->size() - qt::ClientAreaOf(form)->size()));
  QTRY_COMPARE(form.Picture1.width(), 0.0f);
  QTRY_COMPARE(form.Picture1.height(), 0.0f);
  const QSize reached = qt::ClientAreaOf(form)->size();
  QVERIFY2(reached.width() <= kBar && reached.height() <= 2 * kBar,
           "the window did not get small enough to ask for negative lengths");

  QCOMPARE(form.hs.width(), 0.0f);
  QCOMPARE(form.hs.top(), 0.0f);
  QCOMPARE(form.vs.left(), 0.0f);
  QCOMPARE(form.vs.height(), 0.0f);
  QCOMPARE(form.lbl.top(), 255.0f);
  QCOMPARE(form.lbl.width(), reached.width() * 15.0f);
  QCOMPARE(int{form.hs.max()}, 1024 - form.Picture1.innerWidth());
  QCOMPARE(int{form.vs.max()}, 1024 - form.Picture1.innerHeight());
  QVERIFY(form.hs.value() >= 0 && form.hs.value() <= form.hs.max());
  QVERIFY(form.vs.value() >= 0 && form.vs.value() <= form.vs.max());

  // And back to a usable window.
  QVERIFY(ResizeClient(form, 600, 400));
  QCOMPARE(Geometry(form.Picture1), QRect(0, 0, 600 - kBar, 400 - 2 * kBar));
}

void WindowLayoutTest::resizeWithinRangeKeepsPositionsAndRepaints() {
  frmMain form;
  QVERIFY(ShowForm(form));
  form.level_Click(1);
  form.hs.setValue(100);
  form.vs.setValue(200);

  QVERIFY(ResizeClient(form, 700, 640));
  QCOMPARE(form.hs.value(), std::int16_t{100});
  QCOMPARE(form.vs.value(), std::int16_t{200});
  // The part of the viewport that the resize added shows the map too.
  const int right = form.Picture1.innerWidth() - 1;
  const int bottom = form.Picture1.innerHeight() - 1;
  QCOMPARE(form.Picture1.canvasPixel(right, bottom), LevelMap(1).pixel(100 + right, 200 + bottom));
  QCOMPARE(form.Picture1.canvasPixel(0, 0), LevelMap(1).pixel(100, 200));
}

void WindowLayoutTest::positionsPulledIntoRange() {
  frmMain form;
  QVERIFY(ShowForm(form));
  // A viewport of 741 by 493 inner pixels.
  QVERIFY(ResizeClient(form, 741 + kBorder + kBar, 493 + kBorder + 2 * kBar));
  QCOMPARE(form.Picture1.innerWidth(), 741);
  QCOMPARE(form.Picture1.innerHeight(), 493);
  form.level_Click(1);
  QCOMPARE(form.hs.max(), std::int16_t{283});
  QCOMPARE(form.vs.max(), std::int16_t{531});
  form.hs.setValue(283);
  form.vs.setValue(531);

  QVERIFY(ResizeClient(form, 841 + kBorder + kBar, 493 + kBorder + 2 * kBar));
  QCOMPARE(form.Picture1.innerWidth(), 841);
  QCOMPARE(form.hs.max(), std::int16_t{183});
  // The bar brings its position into the new range as the maximum is written, so the
  // map's right edge now lies on the viewport's right edge.
  QCOMPARE(form.hs.value(), std::int16_t{183});
  QCOMPARE(form.vs.value(), std::int16_t{531});
  QCOMPARE(form.Picture1.canvasPixel(840, 0), LevelMap(1).pixel(1023, 531));

  QVERIFY(ResizeClient(form, 841 + kBorder + kBar, 593 + kBorder + 2 * kBar));
  QCOMPARE(form.Picture1.innerHeight(), 593);
  QCOMPARE(form.vs.max(), std::int16_t{431});
  QCOMPARE(form.vs.value(), std::int16_t{431});
  QCOMPARE(form.hs.value(), std::int16_t{183});
  // The map's bottom edge sits on the viewport's inner bottom edge.
  QCOMPARE(form.Picture1.canvasPixel(0, 592), LevelMap(1).pixel(183, 1023));
  QCOMPARE(form.Picture1.canvasPixel(0, 0), LevelMap(1).pixel(183, 431));
}

void WindowLayoutTest::viewportTallerAndWiderThanTheMap() {
  frmMain form;
  QVERIFY(ShowForm(form));
  form.level_Click(2);
  QCOMPARE(form.vs.value(), std::int16_t{0});
  const int oldHeight = form.Picture1.innerHeight();

  QVERIFY(ResizeClient(form, 1100 + kBorder + kBar, 1100 + kBorder + 2 * kBar));
  QCOMPARE(form.Picture1.innerWidth(), 1100);
  QCOMPARE(form.Picture1.innerHeight(), 1100);
  QCOMPARE(form.hs.max(), std::int16_t{-76});
  QCOMPARE(form.vs.max(), std::int16_t{-76});
  // Horizontally the position stays at the minimum and the map at the left edge;
  // vertically it goes to the maximum and the map moves 76 pixels down.
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QCOMPARE(form.vs.value(), std::int16_t{-76});
  QCOMPARE(form.Picture1.canvasPixel(0, 76), LevelMap(2).pixel(0, 0));
  QCOMPARE(form.Picture1.canvasPixel(1023, 1099), LevelMap(2).pixel(1023, 1023));
  // The strip above keeps what the earlier view drew there.
  QVERIFY(oldHeight > 75);
  QCOMPARE(form.Picture1.canvasPixel(5, 75), LevelMap(2).pixel(5, 75));

  // Both reversed bars part way along: past the new end the horizontal one goes back to
  // the minimum, the vertical one to the new end.
  form.hs.setValue(-30);
  form.vs.setValue(-30);
  QCOMPARE(form.hs.value(), std::int16_t{-30});
  QCOMPARE(form.vs.value(), std::int16_t{-30});
  QVERIFY(ResizeClient(form, 1126 + kBorder + kBar, 1126 + kBorder + 2 * kBar));
  QCOMPARE(form.hs.max(), std::int16_t{-102});
  QCOMPARE(form.vs.max(), std::int16_t{-102});
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QCOMPARE(form.vs.value(), std::int16_t{-102});
  QCOMPARE(form.Picture1.canvasPixel(0, 102), LevelMap(2).pixel(0, 0));
  QCOMPARE(form.Picture1.canvasPixel(1023, 1125), LevelMap(2).pixel(1023, 1023));
}

void WindowLayoutTest::minimisedWindowIsLeftAlone() {
  QVERIFY(WriteMap(folder_->file("marker.bmp"), LevelMap(15, 64)));
  frmMain form;
  QVERIFY(ShowForm(form));
  form.level_Click(1);
  const QRect laidOut = Geometry(form.Picture1);

  qt::WindowOf(form)->showMinimized();
  QTRY_VERIFY(form.isMinimised());
  QCoreApplication::processEvents();

  // Disturb the layout and the view: a size notification that did any work would undo it.
  form.Picture1.setWidth(1500);
  form.hs.setTop(0);
  form.Picture1.paintPicture(tolvarn::platform::Picture::load("marker.bmp"), 0, 0);
  form.hs.setMax(7);
  form.Form_Resize();
  qt::WindowOf(form)->resize(qt::WindowOf(form)->size() + QSize(40, 30));
  QCoreApplication::processEvents();
  QVERIFY(form.isMinimised());
  QCOMPARE(form.Picture1.width(), 1500.0f);
  QCOMPARE(form.hs.top(), 0.0f);
  QCOMPARE(form.hs.max(), std::int16_t{7});
  QCOMPARE(form.Picture1.canvasPixel(10, 10), LevelMap(15).pixel(10, 10));

  qt::WindowOf(form)->showNormal();
  QTRY_VERIFY(!form.isMinimised());
  QTRY_COMPARE(Geometry(form.Picture1).width(), qt::ClientAreaOf(form)->width() - kBar);
  QCOMPARE(Geometry(form.Picture1).topLeft(), laidOut.topLeft());
  QCOMPARE(Geometry(form.hs).top(), Geometry(form.Picture1).bottom() + 1);
  QCOMPARE(int{form.hs.max()}, 1024 - form.Picture1.innerWidth());
  QCOMPARE(form.Picture1.canvasPixel(10, 10), LevelMap(1).pixel(10, 10));
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
