// Level selection and the map view: the Level menu, loading a level's picture, the scroll
// ranges and the repaint, driven through the real menu actions and scroll-bar events.

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <array>
#include <string>

#include "catalogue/fatal_error.h"
#include "platform/application.h"
#include "platform/qt/qt_access.h"
#include "tests/viewer/window_fixture.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

const char kInitialStatus[] = "(Unnamed area) 0, 0, 0 ";

// Level 0 is smaller than the 4096 pixels the view assumes, so the view can be scrolled
// past its edges; the other levels are their full 1024 pixels.
const MapPattern kLevel0{1200, 1400, 0x000000};
MapPattern MapOf(int level) { return level == 0 ? kLevel0 : LevelMap(level); }

// The twips that give a viewport of the given inner size (2-pixel border each side).
float ViewportTwips(int innerPixels) { return static_cast<float>((innerPixels + 4) * 15); }

}  // namespace

class MapViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    std::vector<MapPattern> levels;
    for (int level = 0; level < 6; ++level) {
      levels.push_back(MapOf(level));
    }
    folder_ = std::make_unique<MapFolder>("", levels);
    QVERIFY(folder_->ok());
  }
  void cleanup() { folder_.reset(); }

  void levelChoiceLoadsTheLevelFromItsCorner_data();
  void levelChoiceLoadsTheLevelFromItsCorner();
  void choosingTheShownLevelReadsItsFileAgain();
  void failedLevelChoiceHasMovedLevelAndCheckMark();
  void userAndProgramScrollingRepaint();
  void rowsNoViewNeededYetShowDecoded_data();
  void rowsNoViewNeededYetShowDecoded();
  void thumbDragRepaintsOnlyAtRelease();
  void wheelOverTheMapScrollsAndRepaints();
  void uncoveredViewportKeepsWhatItShowed();
  void viewportLargerThanTheMapGivesNegativeMaxima();
  void scrollMaximumOutsideSixteenBitsIsFatal();

 private:
  std::unique_ptr<MapFolder> folder_;
};

void MapViewTest::levelChoiceLoadsTheLevelFromItsCorner_data() {
  QTest::addColumn<int>("level");
  QTest::addColumn<int>("hsMax");
  QTest::addColumn<int>("vsMax");
  // The design viewport: 741 by 493 inner pixels.
  QTest::newRow("level 0") << 0 << 3355 << 3603;
  for (int level = 1; level < 6; ++level) {
    QTest::addRow("level %d", level) << level << 283 << 531;
  }
}

void MapViewTest::levelChoiceLoadsTheLevelFromItsCorner() {
  QFETCH(int, level);
  QFETCH(int, hsMax);
  QFETCH(int, vsMax);
  frmMain form;
  form.Form_Load();

  // Come from another level, scrolled away from the corner.
  const std::int16_t before = static_cast<std::int16_t>((level + 3) % 6);
  qt::ActionOf(form.level, before)->trigger();
  form.hs.setValue(40);
  form.vs.setValue(30);

  qt::ActionOf(form.level, static_cast<std::int16_t>(level))->trigger();
  for (std::int16_t i = 0; i < 6; ++i) {
    QCOMPARE(form.level.isChecked(i), i == level);
  }
  QCOMPARE(form.mapExtent(), std::int16_t(level == 0 ? 4096 : 1024));
  QCOMPARE(int{form.hs.max()}, hsMax);
  QCOMPARE(int{form.vs.max()}, vsMax);
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QCOMPARE(form.vs.value(), std::int16_t{0});
  QCOMPARE(form.hs.min(), std::int16_t{0});
  QCOMPARE(form.vs.min(), std::int16_t{0});
  QCOMPARE(form.stor.picture().width(), MapOf(level).width);
  QCOMPARE(form.stor.picture().height(), MapOf(level).height);
  const QString mismatch = FirstMismatch(form.Picture1, MapOf(level), 0, 0);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  QCOMPARE(form.lbl.caption(), std::string(kInitialStatus));
}

void MapViewTest::choosingTheShownLevelReadsItsFileAgain() {
  frmMain form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  SendMouse(form.Picture1, QEvent::MouseMove, QPointF(8, 12), Qt::NoButton, Qt::NoButton);
  const std::string status = form.lbl.caption();
  QCOMPARE(status, std::string("[Unnamed location] Teleport coordinates: 2, 3, 0 "));
  form.hs.setValue(100);
  form.vs.setValue(50);

  const MapPattern replaced{1100, 800, 0x5A5A5A};
  QVERIFY(WriteMap(folder_->file(LevelFile(0)), replaced));
  qt::ActionOf(form.level, 0)->trigger();

  for (std::int16_t i = 0; i < 6; ++i) {
    QCOMPARE(form.level.isChecked(i), i == 0);
  }
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QCOMPARE(form.vs.value(), std::int16_t{0});
  QCOMPARE(form.stor.picture().width(), replaced.width);
  const QString mismatch = FirstMismatch(form.Picture1, replaced, 0, 0);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  QCOMPARE(form.lbl.caption(), status);
}

void MapViewTest::failedLevelChoiceHasMovedLevelAndCheckMark() {
  QFile::remove(folder_->file(LevelFile(3)));
  frmMain form;
  form.Form_Load();
  // Called directly, the failure reaches the caller; through the menu it ends the program
  // (the start-up test runs that in the real program).
  try {
    form.level_Click(3);
    QFAIL("choosing a level without its picture returned");
  } catch (const tolvarn::FatalError& error) {
    QCOMPARE(error.kind(), tolvarn::ErrorKind::FileNotFound);
    QVERIFY2(QString(error.what()).contains("lev3.bmp"), error.what());
  }
  for (std::int16_t i = 0; i < 6; ++i) {
    QCOMPARE(form.level.isChecked(i), i == 3);
  }
  QCOMPARE(form.mapExtent(), std::int16_t{1024});
}

void MapViewTest::rowsNoViewNeededYetShowDecoded_data() {
  QTest::addColumn<bool>("shown");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  // Hidden, no frame goes out, so only the rows of the first view are decoded when the view
  // moves; shown, the rest is decoded after the first frame.
  for (const bool shown : {false, true}) {
    const char* how = shown ? "shown" : "hidden";
    QTest::addRow("%s, to the bottom", how) << shown << 0 << 531;
    QTest::addRow("%s, to the middle, right", how) << shown << 283 << 260;
    QTest::addRow("%s, just past the first view", how) << shown << 0 << 3;
  }
}

void MapViewTest::rowsNoViewNeededYetShowDecoded() {
  QFETCH(bool, shown);
  QFETCH(int, x);
  QFETCH(int, y);
  frmMain form;
  if (shown) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  } else {
    form.Form_Load();
  }
  // Level 2 goes into the memory that level 0 leaves, whose rows still hold level 0's pixels
  // where level 2's are not decoded.
  qt::ActionOf(form.level, 2)->trigger();
  if (shown) {
    QTRY_VERIFY(!qt::RowsWait());
  } else {
    QVERIFY(qt::RowsWait());
  }
  form.hs.setValue(static_cast<std::int16_t>(x));
  form.vs.setValue(static_cast<std::int16_t>(y));
  const QString mismatch = FirstMismatch(form.Picture1, MapOf(2), x, y);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void MapViewTest::userAndProgramScrollingRepaint() {
  frmMain form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  QScrollBar* hs = BarOf(form.hs);
  QScrollBar* vs = BarOf(form.vs);

  auto showsPositions = [&]() -> QString {
    return FirstMismatch(form.Picture1, kLevel0, form.hs.value(), form.vs.value());
  };

  // An arrow click: one step right.
  QTest::mouseClick(hs, Qt::LeftButton, {}, BarPart(hs, QStyle::SC_ScrollBarAddLine).center());
  QVERIFY(form.hs.value() > 0);
  QVERIFY(form.hs.value() < 100);
  QString mismatch = showsPositions();
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

  // A key press on the focused bar: one step down.
  QTest::keyClick(vs, Qt::Key_Down);
  QVERIFY(form.vs.value() > 0);
  mismatch = showsPositions();
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

  // A click beside the thumb: a page further.
  const std::int16_t beforePage = form.vs.value();
  QTest::mouseClick(vs, Qt::LeftButton, {}, BarPart(vs, QStyle::SC_ScrollBarAddPage).center());
  QVERIFY(form.vs.value() > beforePage);
  mismatch = showsPositions();
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

  // Positions written by the program, within the picture.
  form.hs.setValue(321);
  form.vs.setValue(234);
  QCOMPARE(form.hs.value(), std::int16_t{321});
  QCOMPARE(form.vs.value(), std::int16_t{234});
  mismatch = showsPositions();
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void MapViewTest::wheelOverTheMapScrollsAndRepaints() {
  frmMain form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  SendMouse(form.Picture1, QEvent::MouseMove, QPointF(40, 30), Qt::NoButton, Qt::NoButton);
  const std::string status = form.lbl.caption();
  QWidget* viewport = qt::WidgetOf(form.Picture1);
  const auto turn = [&](QPoint delta, Qt::KeyboardModifiers keys) {
    const QPointF at(42, 32);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), delta, Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  };

  // A notch down: three arrow steps of vs, and the view follows.
  turn(QPoint(0, -120), Qt::NoModifier);
  QCOMPARE(form.vs.value(), std::int16_t{48});
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QString mismatch = FirstMismatch(form.Picture1, kLevel0, 0, 48);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  // With Shift, hs.
  turn(QPoint(0, -120), Qt::ShiftModifier);
  QCOMPARE(form.hs.value(), std::int16_t{48});
  QCOMPARE(form.vs.value(), std::int16_t{48});
  mismatch = FirstMismatch(form.Picture1, kLevel0, 48, 48);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  // The status line waits for the next pointer move.
  QCOMPARE(form.lbl.caption(), status);
}

void MapViewTest::thumbDragRepaintsOnlyAtRelease() {
  frmMain form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  QScrollBar* hs = BarOf(form.hs);

  const QPoint grip = BarPart(hs, QStyle::SC_ScrollBarSlider).center();
  SendMouse(hs, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
  for (int dx = 5; dx <= 40; dx += 5) {
    SendMouse(hs, QEvent::MouseMove, grip + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(form.hs.value(), std::int16_t{0});
    const QString mismatch = FirstMismatch(form.Picture1, kLevel0, 0, 0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }
  SendMouse(hs, QEvent::MouseButtonRelease, grip + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);

  // 40 pixels of thumb travel over a range of thousands moves the view by far more than
  // 40 map pixels, but stays within the 1200-pixel picture.
  QVERIFY(form.hs.value() > 40);
  QVERIFY(form.hs.value() + form.Picture1.innerWidth() <= kLevel0.width);
  const QString mismatch = FirstMismatch(form.Picture1, kLevel0, form.hs.value(), 0);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void MapViewTest::uncoveredViewportKeepsWhatItShowed() {
  frmMain form;
  form.Form_Load();
  const int width = form.Picture1.innerWidth();
  const int height = form.Picture1.innerHeight();

  // The picture ends 500 pixels into the view: the rest keeps the corner view drawn first.
  form.hs.setValue(700);
  QString mismatch = FirstMismatch(form.Picture1, kLevel0, 700, 0, 0, 0, 500, height);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  mismatch = FirstMismatch(form.Picture1, kLevel0, 0, 0, 500, 0, width, height);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

  // Downwards past the bottom edge: the rows below the picture keep the view above.
  form.vs.setValue(1100);
  mismatch = FirstMismatch(form.Picture1, kLevel0, 700, 1100, 0, 0, 500, 300);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  mismatch = FirstMismatch(form.Picture1, kLevel0, 700, 0, 0, 300, 500, height);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  mismatch = FirstMismatch(form.Picture1, kLevel0, 0, 0, 500, 0, width, height);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void MapViewTest::viewportLargerThanTheMapGivesNegativeMaxima() {
  frmMain form;
  form.Form_Load();
  form.Picture1.setWidth(ViewportTwips(1100));
  form.Picture1.setHeight(ViewportTwips(1100));
  QCOMPARE(form.Picture1.innerWidth(), 1100);
  QCOMPARE(form.Picture1.innerHeight(), 1100);

  qt::ActionOf(form.level, 2)->trigger();
  QCOMPARE(form.hs.max(), std::int16_t{-76});
  QCOMPARE(form.vs.max(), std::int16_t{-76});
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QCOMPARE(form.vs.value(), std::int16_t{0});
  const MapPattern map = LevelMap(2);
  QString mismatch = FirstMismatch(form.Picture1, map, 0, 0, 0, 0, 1024, 1024);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

  // The map drawn 76 pixels lower; the strip above it keeps the rows drawn there before.
  form.vs.setValue(-76);
  QCOMPARE(form.vs.value(), std::int16_t{-76});
  QCOMPARE(form.vs.max(), std::int16_t{-76});
  mismatch = FirstMismatch(form.Picture1, map, 0, -76, 0, 76, 1024, 1100);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  mismatch = FirstMismatch(form.Picture1, map, 0, 0, 0, 0, 1024, 76);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

  // The same across: the map moves right, the strip at its left keeps its columns.
  form.hs.setValue(-76);
  QCOMPARE(form.hs.value(), std::int16_t{-76});
  mismatch = FirstMismatch(form.Picture1, map, -76, -76, 76, 76, 1100, 1100);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  mismatch = FirstMismatch(form.Picture1, map, 0, -76, 0, 76, 76, 1100);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void MapViewTest::scrollMaximumOutsideSixteenBitsIsFatal() {
  frmMain form;
  form.Form_Load();
  // 1024 - 40000 = -38976 does not fit a signed 16-bit maximum; wrapped, it would be 26560.
  form.Picture1.setWidth(ViewportTwips(40000));
  form.Picture1.setHeight(ViewportTwips(100));
  try {
    form.level_Click(1);
    QFAIL("a maximum of -38976 was accepted");
  } catch (const tolvarn::FatalError& error) {
    QCOMPARE(error.kind(), tolvarn::ErrorKind::Overflow);
    QVERIFY2(QString(error.what()).startsWith("Overflow: "), error.what());
    QVERIFY2(QString(error.what()).contains("-38976"), error.what());
  }
  QCOMPARE(form.hs.max(), std::int16_t{3355});
}

int main(int argc, char** argv) {
  tolvarn::platform::Application app(argc, argv, "Tolvarn teleport location tool");
  MapViewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "map_view_test.moc"
