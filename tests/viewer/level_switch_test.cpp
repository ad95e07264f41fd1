// Level switches reuse the memory of the picture they release: the new picture must show
// its own pixels wherever it covers the viewport, never the previous level's, and the rest
// of the canvas keeps what it showed before.

#include <QTest>
#include <cstdint>
#include <vector>

#include "platform/application.h"
#include "platform/qt/qt_access.h"
#include "tests/viewer/window_fixture.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

// Pictures of different sizes, larger and smaller than the viewport in each direction.
const std::vector<MapPattern> kMaps = {{1200, 1400, 0x100000}, {300, 200, 0x200000},
                                       {900, 300, 0x300000},   {200, 700, 0x400000},
                                       {1024, 1024, 0x500000}, {50, 50, 0x600000}};

// What the canvas must show: each picture drawn at the corner over what was there.
class CanvasModel {
 public:
  CanvasModel(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

  void Draw(const MapPattern& map) {
    for (int y = 0; y < std::min(height_, map.height); ++y) {
      for (int x = 0; x < std::min(width_, map.width); ++x) {
        pixels_[static_cast<std::size_t>(y) * width_ + x] = map.pixel(x, y);
      }
    }
  }

  // The first canvas pixel that differs from the model; empty when none does.
  QString FirstDifference(const tolvarn::platform::PictureBox& viewport) const {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t want = pixels_[static_cast<std::size_t>(y) * width_ + x];
        const std::uint32_t got = viewport.canvasPixel(x, y);
        if (got != want) {
          return QStringLiteral("canvas pixel (%1, %2) is %3, not %4")
              .arg(x)
              .arg(y)
              .arg(got, 6, 16, QLatin1Char('0'))
              .arg(want, 6, 16, QLatin1Char('0'));
        }
      }
    }
    return {};
  }

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace

class LevelSwitchTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<MapFolder>("", kMaps);
    QVERIFY(folder_->ok());
  }
  void cleanup() { folder_.reset(); }

  void switchesShowOnlyTheNewPictureInTheReusedMemory();

 private:
  std::unique_ptr<MapFolder> folder_;
};

void LevelSwitchTest::switchesShowOnlyTheNewPictureInTheReusedMemory() {
  frmMain form;
  form.Form_Load();
  CanvasModel model(form.Picture1.innerWidth(), form.Picture1.innerHeight());
  model.Draw(kMaps[0]);
  QString difference = model.FirstDifference(form.Picture1);
  QVERIFY2(difference.isEmpty(), qPrintable(difference));
  const uchar* memory = qt::ImageOf(form.stor.picture())->constBits();

  for (const int level : {1, 0, 2, 3, 0, 5, 4, 1, 1, 0, 3}) {
    qt::ActionOf(form.level, static_cast<std::int16_t>(level))->trigger();
    model.Draw(kMaps[level]);
    difference = model.FirstDifference(form.Picture1);
    QVERIFY2(difference.isEmpty(),
             qPrintable(QStringLiteral("after level %1: %2").arg(level).arg(difference)));
    // Level 0's picture is the largest, so every later one fits in its memory.
    QVERIFY2(qt::ImageOf(form.stor.picture())->constBits() == memory,
             qPrintable(QStringLiteral("level %1 did not reuse the released memory").arg(level)));
  }
}

int main(int argc, char** argv) {
  tolvarn::platform::Application app(argc, argv, "Tolvarn teleport location tool");
  LevelSwitchTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "level_switch_test.moc"
