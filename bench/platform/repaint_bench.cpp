// The repaint of the map view: paintPicture of a 4096x4096 map into a 741x493 viewport,
// beside the least any repaint must do, a plain copy of the visible rows, and beside a
// clipped QPainter::drawImage. Run: platform_repaint_bench (offscreen unless told).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/picture_box.h"
#include "platform/qt/qt_access.h"

namespace qt = tolvarn::platform::qt;
namespace {

constexpr int kMapSide = 4096;
constexpr int kViewWidth = 741;
constexpr int kViewHeight = 493;

// Scroll positions the view cycles through, so that no run copies the same cached rows.
const std::vector<std::pair<int, int>> kPositions = {{0, 0},     {1500, 900}, {3355, 3603},
                                                     {2000, 17}, {731, 2900}, {3100, 1200}};

struct Scene {
  Scene()
      : form("Bench", 11415, 7935), viewport(form, tolvarn::platform::PictureBox::Kind::Viewport) {
    viewport.setWidth((kViewWidth + 4) * 15.0f);
    viewport.setHeight((kViewHeight + 4) * 15.0f);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kMapSide) * kMapSide);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    }
    const std::string bytes = tolvarn::bmp::EncodeBmp24(kMapSide, kMapSide, pixels);
    const QString path = folder.filePath("lev0.bmp");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
      qFatal("cannot write the benchmark map");
    }
    file.close();
    picture = tolvarn::platform::Picture::load(path.toStdString());
  }

  QTemporaryDir folder;
  tolvarn::platform::Form form;
  tolvarn::platform::PictureBox viewport;
  tolvarn::platform::Picture picture;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_PaintPicture(benchmark::State& state) {
  Scene& scene = TheScene();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto [x, y] = kPositions[i++ % kPositions.size()];
    scene.viewport.paintPicture(scene.picture, static_cast<float>(-x), static_cast<float>(-y));
  }
  benchmark::DoNotOptimize(scene.viewport.canvasPixel(0, 0));
}

// Baseline: copy the visible rows of the map into a view-sized buffer, nothing else.
void BM_ClippedRowCopy(benchmark::State& state) {
  const QImage& map = *qt::ImageOf(TheScene().picture);
  QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto [x, y] = kPositions[i++ % kPositions.size()];
    for (int row = 0; row < kViewHeight; ++row) {
      std::memcpy(view.scanLine(row), reinterpret_cast<const QRgb*>(map.constScanLine(y + row)) + x,
                  kViewWidth * sizeof(QRgb));
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(view.pixel(0, 0));
}

// For comparison: the toolkit's own clipped drawing of the whole picture.
void BM_PainterDrawImage(benchmark::State& state) {
  const QImage& map = *qt::ImageOf(TheScene().picture);
  QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto [x, y] = kPositions[i++ % kPositions.size()];
    QPainter painter(&view);
    painter.setClipRect(QRect(0, 0, kViewWidth, kViewHeight));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(-x, -y), map);
  }
  benchmark::DoNotOptimize(view.pixel(0, 0));
}

BENCHMARK(BM_ClippedRowCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PainterDrawImage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  TheScene();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
