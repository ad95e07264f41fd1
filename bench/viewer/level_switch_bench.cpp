// A switch to level 0 (4096 x 4096 pixels) from level 1, in process on the offscreen
// platform: from the menu choice to the new pixels painted. Beside it in the same run, two
// baselines: the same switch while the old level-0 picture is still held elsewhere, so that
// its memory cannot be reused and the new picture takes fresh pages, and a plain decode of
// level 0 into fresh memory. Run on all cores and under `taskset -c 0,1`. The switch's
// figures also give the process's resident and peak memory: the files are written by a
// child process and the peak starts over before the switches, so the peak is the viewer's
// own with level 0 shown and switches made.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <fstream>
#include <string>

#include "bmp/bmp_decoder.h"
#include "bmp/byte_source.h"
#include "bmp/pixel_buffer.h"
#include "platform/application.h"
#include "platform/picture.h"
#include "platform/qt/qt_access.h"
#include "tests/viewer/map_files.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;

namespace {

// Resident and peak resident memory in MiB, from /proc/self/status.
double StatusMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  double kib = 0;
  while (status >> name) {
    if (name == field + ":") {
      status >> kib;
      return kib / 1024;
    }
    status.ignore(1 << 10, '\n');
  }
  return -1;
}

// Starts the peak over from the memory resident now, so that the peak of a switch is not
// that of a baseline which ran before it in the same process.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

frmMain& Form() {
  static frmMain* const form = [] {
    auto* created = new frmMain;
    created->show();
    QApplication::processEvents();
    return created;
  }();
  return *form;
}

// The menu choice of `level` to its pixels painted, in seconds.
double Choose(std::int16_t level) {
  const auto start = std::chrono::steady_clock::now();
  qt::ActionOf(Form().level, level)->trigger();
  QApplication::processEvents();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SwitchToLevel0(benchmark::State& state) {
  // The first switch leaves the old-one-held baseline's memory behind.
  Choose(1);
  Choose(0);
  ResetPeak();
  for (auto _ : state) {
    Choose(1);
    state.SetIterationTime(Choose(0));
  }
  state.counters["resident_MiB"] = StatusMiB("VmRSS");
  state.counters["peak_MiB"] = StatusMiB("VmHWM");
}

void SwitchToLevel0WithTheOldOneHeld(benchmark::State& state) {
  for (auto _ : state) {
    tolvarn::platform::Picture held = Form().stor.picture();
    // Whatever memory was kept goes back to the system, so level 1 and level 0 take fresh.
    tolvarn::bmp::PixelBuffer::reuse(1);
    Choose(1);
    state.SetIterationTime(Choose(0));
  }
}

void FreshDecodeOfLevel0(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const tolvarn::bmp::FileSource source("lev0.bmp", "lev0.bmp");
    const tolvarn::bmp::BmpDecoder decoder(source, "lev0.bmp");
    const auto buffer =
        tolvarn::bmp::PixelBuffer::allocate(std::size_t{4} * decoder.width() * decoder.height());
    decoder.decode(buffer.data(), static_cast<std::size_t>(decoder.width()));
    benchmark::DoNotOptimize(buffer.data());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

}  // namespace

int main(int argc, char** argv) {
  using tolvarn::testing::MapPattern;
  tolvarn::platform::Application app(argc, argv, "Tolvarn teleport location tool");
  benchmark::Initialize(&argc, argv);
  const tolvarn::testing::WorkingFolder folder;
  if (!tolvarn::testing::WriteBytes(folder.file("location.txt"), "")) {
    return 1;
  }
  if (const pid_t writer = ::fork(); writer == 0) {
    for (int level = 0; level < 6; ++level) {
      const int side = level == 0 ? 4096 : 1024;
      const MapPattern map{side, side, static_cast<std::uint32_t>(level) << 20};
      if (!tolvarn::testing::WriteMap(folder.file(QStringLiteral("lev%1.bmp").arg(level)), map)) {
        ::_exit(1);
      }
    }
    ::_exit(0);
  } else if (int status = 0; writer < 0 || ::waitpid(writer, &status, 0) != writer ||
                             !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return 1;
  }
  Form().Form_Load();
  benchmark::RegisterBenchmark("switch_to_level0", SwitchToLevel0)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("switch_to_level0/old_one_held", SwitchToLevel0WithTheOldOneHeld)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("decode_level0/fresh_memory", FreshDecodeOfLevel0)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
