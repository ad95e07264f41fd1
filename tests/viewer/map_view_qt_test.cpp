// The map view on Qt, beyond what map_view_test.cpp tests on every backend: a level picture
// is decoded in stages, and the rows that no view needed yet show decoded once a view
// moves to them.

#include <QAction>
#include <QTest>
#include <cstdint>
#include <vector>

#include "platform/application.h"
#include "platform/qt/font_set_up.h"
#include "platform/qt/qt_access.h"
#include "tests/viewer/canvas_check.h"
#include "tests/viewer/map_files.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

// Level 0 is larger than level 2, so level 2's picture goes into the memory level 0 leaves.
const MapPattern kLevel0{1200, 1400, 0x000000};

MapPattern MapOf(int level) { return level == 0 ? kLevel0 : LevelMap(level); }

}  // namespace

class MapViewQtTest : public QObject {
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

  void rowsNoViewNeededYetShowDecoded_data();
  void rowsNoViewNeededYetShowDecoded();

 private:
  std::unique_ptr<MapFolder> folder_;
};

void MapViewQtTest::rowsNoViewNeededYetShowDecoded_data() {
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

void MapViewQtTest::rowsNoViewNeededYetShowDecoded() {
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
  const std::string mismatch = FirstMapMismatch(form.Picture1, MapOf(2), x, y);
  QVERIFY2(mismatch.empty(), mismatch.c_str());
}

int main(int argc, char** argv) {
  tolvarn::platform::Application app(argc, argv, "Tolvarn teleport location tool");
  // Qt Test sets a variable of the environment as it starts, which the font set-up's thread
  // must not be reading at that moment.
  qt::AwaitFontSetUp();
  MapViewQtTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "map_view_qt_test.moc"
