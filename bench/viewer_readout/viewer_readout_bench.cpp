// What one pointer move over the map costs: the map point, the lookup in a level of 1000
// entries, both tiles, the status text and setting it into the label (not the repaint
// the toolkit does later), beside the lookup alone and the label alone on the same table
// and window. Runs on the offscreen platform unless another is asked for.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "catalogue/area_lookup.h"
#include "catalogue/location_loader.h"
#include "catalogue/location_table.h"
#include "viewer/main_window.h"

namespace {

using tolvarn::LocationTable;
using tolvarn::viewer::frmMain;

// Level 0 holds 1000 entries that all lie left of the map, except that the last one
// holds the far corner: a point at the origin visits all 1000 and finds none; one in the
// far corner visits all 1000 and matches the last.
std::string Locations() {
  std::string text;
  for (int i = 0; i < 999; ++i) {
    const int top = (i % 400) * 10;
    text += "0,-200," + std::to_string(top) + ",-100," + std::to_string(top + 9) + "\r\nArea " +
            std::to_string(i) + "\r\n";
  }
  text += "0,3000,3000,4095,4095\r\nFar corner\r\n-1\r\n";
  return text;
}

bool WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
             static_cast<qint64>(bytes.size());
}

struct Scene {
  LocationTable table;
  std::unique_ptr<frmMain> form;
};

Scene* scene = nullptr;

// Two points a tile apart, so that the label's text changes on every move.
void PointerMove(benchmark::State& state, float x, float y, const std::string& area) {
  frmMain& form = *scene->form;
  bool odd = false;
  for (auto _ : state) {
    form.Picture1_MouseMove(0, 0, odd ? x + 4.0f : x, y);
    odd = !odd;
  }
  if (form.lbl.caption().rfind("[" + area + "]", 0) != 0) {
    state.SkipWithError("the move did not name the expected area");
  }
}

void Lookup(benchmark::State& state, float x, float y, const std::string& area) {
  bool odd = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tolvarn::FindAreaName(scene->table, 0, odd ? x + 4.0f : x, y));
    odd = !odd;
  }
  if (tolvarn::FindAreaName(scene->table, 0, x, y) != area) {
    state.SkipWithError("the lookup did not name the expected area");
  }
}

void BM_PointerMove_NoMatch(benchmark::State& state) {
  PointerMove(state, 10.0f, 10.0f, "Unnamed location");
}
void BM_Lookup_NoMatch(benchmark::State& state) { Lookup(state, 10.0f, 10.0f, "Unnamed location"); }
void BM_PointerMove_LastMatches(benchmark::State& state) {
  // Scrolled to the far corner: the viewport's origin shows the last entry's area.
  scene->form->hs.setValue(scene->form->hs.max());
  scene->form->vs.setValue(scene->form->vs.max());
  PointerMove(state, 10.0f, 10.0f, "Far corner");
  scene->form->hs.setValue(0);
  scene->form->vs.setValue(0);
}
void BM_Lookup_LastMatches(benchmark::State& state) {
  Lookup(state, 3500.0f, 3500.0f, "Far corner");
}

void BM_LabelCaptionAlone(benchmark::State& state) {
  frmMain& form = *scene->form;
  const std::string texts[2] = {"[Unnamed location] Teleport coordinates: 2, 2, 0 ",
                                "[Unnamed location] Teleport coordinates: 3, 2, 0 "};
  bool odd = false;
  for (auto _ : state) {
    form.lbl.setCaption(texts[odd]);
    odd = !odd;
  }
}

BENCHMARK(BM_Lookup_NoMatch);
BENCHMARK(BM_PointerMove_NoMatch);
BENCHMARK(BM_Lookup_LastMatches);
BENCHMARK(BM_PointerMove_LastMatches);
BENCHMARK(BM_LabelCaptionAlone);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);

  QTemporaryDir folder;
  const std::vector<std::uint32_t> pixels(64 * 64, 0x406080u);
  if (!folder.isValid() || !WriteFile(folder.filePath("location.txt"), Locations()) ||
      !WriteFile(folder.filePath("lev0.bmp"), tolvarn::bmp::EncodeBmp24(64, 64, pixels)) ||
      !QDir::setCurrent(folder.path())) {
    std::fprintf(stderr, "cannot write the benchmark's files\n");
    return 1;
  }

  Scene state;
  tolvarn::LoadLocations(state.table);
  state.form = std::make_unique<frmMain>();
  state.form->show();
  QCoreApplication::processEvents();
  scene = &state;

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  scene = nullptr;
  return 0;
}
