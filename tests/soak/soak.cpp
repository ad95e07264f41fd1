// Soak run of the main window in one process: pointer moves over the viewport, level
// switches through the Level menu by keyboard and window resizes, all as real events through
// the toolkit, on the demo map set. Fails on a wrong status line, a switch that did not
// happen, or resident memory that drifts more than 5% from its value after warm-up.
//
//   tolvarn-soak           the short run that ctest runs
//   tolvarn-soak --full    100,000 moves, 1,000 level switches, 1,000 resizes

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/area_lookup.h"
#include "catalogue/location_loader.h"
#include "catalogue/location_table.h"
#include "catalogue/readout_text.h"
#include "platform/qt/qt_access.h"
#include "tools/demo_maps/demo_maps.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
namespace {

using Clock = std::chrono::steady_clock;

// Bytes of the process resident in memory; 0 where the system does not say.
std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  std::uint64_t resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * 4096;
}

// A fixed pseudo-random sequence, so that every run does the same.
class Sequence {
 public:
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33) % bound;
  }

 private:
  std::uint64_t state_ = 0x50A4;
};

// Each switch comes with one resize and a run of pointer moves.
struct Plan {
  int switches;
  int movesPerSwitch;
  int warmUpSwitches;
};

// The client area at start-up, and the largest one the run asks for.
constexpr int kStartWidth = 761;
constexpr int kStartHeight = 529;
constexpr int kLargestWidth = 1800;
constexpr int kLargestHeight = 1300;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class Soak {
 public:
  Soak(tolvarn::viewer::frmMain& form, const tolvarn::LocationTable& table)
      : form_(form), table_(table) {}

  // Moves the pointer to inner pixel (x, y) of the viewport and checks the status line.
  bool move(int x, int y) {
    QWidget* viewport = qt::WidgetOf(form_.Picture1);
    QWidget* window = viewport->window();
    const QPoint at = viewport->mapTo(window, viewport->contentsRect().topLeft() + QPoint(x, y));
    QTest::mouseMove(window->windowHandle(), at);
    const float mapX = static_cast<float>(form_.hs.value()) + static_cast<float>(x);
    const float mapY = static_cast<float>(form_.vs.value()) + static_cast<float>(y);
    const std::string want =
        tolvarn::BuildStatusText(tolvarn::FindAreaName(table_, level_, mapX, mapY),
                                 tolvarn::MapToTile(mapX, 4), tolvarn::MapToTile(mapY, 4), level_);
    if (form_.lbl.caption() != want) {
      std::fprintf(stderr,
                   "soak: after a move to (%d, %d) on level %d the status line reads "
                   "'%s', not '%s'\n",
                   x, y, level_, form_.lbl.caption().c_str(), want.c_str());
      return false;
    }
    ++moves_;
    return true;
  }

  // Alt+L, then Down to the level's item, then Return, as a user would on the keyboard.
  bool switchTo(std::int16_t target) {
    QWindow* window = qt::WindowOf(form_)->windowHandle();
    QTest::keyClick(window, Qt::Key_L, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr && !QTest::qWaitFor([&] {
          menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          return menu != nullptr;
        })) {
      std::fprintf(stderr, "soak: Alt+L opened no menu\n");
      return false;
    }
    // The menu opens on its first item.
    for (int i = 0; i < target; ++i) QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    QCoreApplication::processEvents();
    for (std::int16_t i = 0; i < form_.level.count(); ++i) {
      if (form_.level.isChecked(i) != (i == target)) {
        std::fprintf(stderr, "soak: after choosing level %d, item %d is %schecked\n", target, i,
                     form_.level.isChecked(i) ? "" : "not ");
        return false;
      }
    }
    level_ = target;
    ++switches_;
    return true;
  }

  bool resize(int clientWidth, int clientHeight) {
    QWidget* window = qt::WindowOf(form_);
    QWidget* client = qt::ClientAreaOf(form_);
    const QSize frame = window->size() - client->size();
    window->resize(QSize(clientWidth, clientHeight) + frame);
    if (!QTest::qWaitFor([&] { return client->size() == QSize(clientWidth, clientHeight); })) {
      std::fprintf(stderr, "soak: the client area did not become %dx%d\n", clientWidth,
                   clientHeight);
      return false;
    }
    QCoreApplication::processEvents();
    ++resizes_;
    return true;
  }

  std::int16_t level() const { return level_; }
  long moves() const { return moves_; }
  long switches() const { return switches_; }
  long resizes() const { return resizes_; }

 private:
  tolvarn::viewer::frmMain& form_;
  const tolvarn::LocationTable& table_;
  std::int16_t level_ = 0;
  long moves_ = 0;
  long switches_ = 0;
  long resizes_ = 0;
};

int Run(const Plan& plan) {
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "soak: no temporary folder\n");
    return 1;
  }
  tolvarn::demo::WriteDemoSet(folder.path().toStdString());
  QDir::setCurrent(folder.path());
  tolvarn::LocationTable table;
  tolvarn::LoadLocations(table);

  tolvarn::viewer::frmMain form;
  form.show();
  if (!QTest::qWaitForWindowExposed(qt::WindowOf(form))) {
    std::fprintf(stderr, "soak: the window never appeared\n");
    return 1;
  }
  qt::WindowOf(form)->activateWindow();
  if (!QTest::qWaitForWindowActive(qt::WindowOf(form))) {
    std::fprintf(stderr, "soak: the window never became active\n");
    return 1;
  }

  Soak soak(form, table);
  Sequence random;
  std::vector<std::uint64_t> samples;  // resident bytes after each switch to level 0
  Clock::duration moveTime{}, switchTime{}, resizeTime{};
  const auto started = Clock::now();

  for (int s = 0; s < plan.switches; ++s) {
    // Through the levels in turn, so that level 0's large picture comes back every sixth
    // switch. Memory is sampled in the same state each time: level 0 at the start-up size.
    const auto target = static_cast<std::int16_t>((s + 1) % tolvarn::demo::kLevelCount);
    auto t = Clock::now();
    if (target == 0) {
      if (!soak.resize(kStartWidth, kStartHeight)) return 1;
    } else if (s == 0) {
      // The viewport keeps the largest canvas it has needed; let warm-up reach it.
      if (!soak.resize(kLargestWidth, kLargestHeight)) return 1;
    } else {
      // Mostly ordinary sizes, now and then one far smaller or larger than the map.
      const std::uint32_t kind = random.next(10);
      const int width =
          kind == 0 ? 60 + static_cast<int>(random.next(100))
                    : 300 + static_cast<int>(random.next(kind == 1 ? kLargestWidth - 300 : 900));
      const int height =
          kind == 0 ? 60 + static_cast<int>(random.next(100))
                    : 200 + static_cast<int>(random.next(kind == 1 ? kLargestHeight - 200 : 700));
      if (!soak.resize(width, height)) return 1;
    }
    resizeTime += Clock::now() - t;

    t = Clock::now();
    if (!soak.switchTo(target)) return 1;
    switchTime += Clock::now() - t;
    if (target == 0 && s >= plan.warmUpSwitches) samples.push_back(ResidentBytes());

    t = Clock::now();
    const int innerWidth = std::max(form.Picture1.innerWidth(), 1);
    const int innerHeight = std::max(form.Picture1.innerHeight(), 1);
    for (int m = 0; m < plan.movesPerSwitch; ++m) {
      const int x = static_cast<int>(random.next(static_cast<std::uint32_t>(innerWidth)));
      const int y = static_cast<int>(random.next(static_cast<std::uint32_t>(innerHeight)));
      if (!soak.move(x, y)) return 1;
    }
    moveTime += Clock::now() - t;
  }
  const double total = Seconds(Clock::now() - started);

  std::printf("soak: %ld pointer moves, %ld level switches, %ld resizes in %.1f s\n", soak.moves(),
              soak.switches(), soak.resizes(), total);
  std::printf("soak: per move %.3f ms, per level switch %.2f ms, per resize %.2f ms\n",
              1e3 * Seconds(moveTime) / std::max(soak.moves(), 1L),
              1e3 * Seconds(switchTime) / std::max(soak.switches(), 1L),
              1e3 * Seconds(resizeTime) / std::max(soak.resizes(), 1L));
  std::printf("soak: resident MB at each level-0 sample:");
  for (std::uint64_t b : samples) std::printf(" %.1f", b / 1e6);
  std::printf("\n");
  if (samples.size() < 2 || samples.front() == 0) {
    std::printf("soak: resident memory not measured (%zu samples)\n", samples.size());
    return 0;
  }
  const std::uint64_t base = samples.front();
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  const double drift = std::max(static_cast<double>(*high) / static_cast<double>(base) - 1.0,
                                1.0 - static_cast<double>(*low) / static_cast<double>(base));
  std::printf(
      "soak: resident memory at level 0 after warm-up, %zu samples: first %.1f MB, "
      "lowest %.1f MB, highest %.1f MB, last %.1f MB; largest drift %.2f%%\n",
      samples.size(), base / 1e6, *low / 1e6, *high / 1e6, samples.back() / 1e6, 100 * drift);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer holds freed blocks in quarantine, so memory drift says nothing here.
  std::printf("soak: memory drift not judged under AddressSanitizer\n");
  return 0;
#else
  if (drift > 0.05) {
    std::fprintf(stderr, "soak: resident memory drifted %.2f%%, more than 5%%\n", 100 * drift);
    return 1;
  }
  return 0;
#endif
}

}  // namespace

// The offscreen platform says so each time a menu opens; that is expected here.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietOffscreenNotes);
  QApplication app(argc, argv);
  bool full = false;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) {
    if (argument == QLatin1String("--full")) {
      full = true;
    } else {
      std::fprintf(stderr, "usage: tolvarn-soak [--full]\n");
      return 2;
    }
  }
  // No box should ever open; a failure report would wait for a user who is not there.
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
        std::fprintf(stderr, "soak: a box opened: %s: %s\n", qPrintable(box->windowTitle()),
                     qPrintable(box->text()));
        std::_Exit(1);
      }
    }
  });
  watchdog.start(100);
  // 100,000 moves, 1,000 switches and 1,000 resizes in full; a short run for every ctest.
  const Plan plan = full ? Plan{1000, 100, 24} : Plan{60, 50, 24};
  return Run(plan);
}
