// The viewer's start-up in process, in the real program's order (level 0's prefetch, the
// application object, the window): from main's first line to the end of the viewport's first
// paint. Exec and dynamic linking come before main and are not in it. Prints the time in
// milliseconds and ends.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "platform/application.h"
#include "platform/qt/qt_access.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
namespace {

// Lets the viewport paint, then notes the time and ends the event loop.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* viewport, const QElapsedTimer& clock) : viewport_(viewport), clock_(clock) {}
  qint64 nanoseconds() const { return nanoseconds_; }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (nanoseconds_ < 0 && event->type() == QEvent::Paint && target->isWidgetType() &&
        (target == viewport_ || viewport_->isAncestorOf(static_cast<QWidget*>(target)))) {
      target->event(event);
      nanoseconds_ = clock_.nsecsElapsed();
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
      return true;
    }
    return false;
  }

 private:
  QWidget* viewport_;
  const QElapsedTimer& clock_;
  qint64 nanoseconds_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  tolvarn::viewer::frmMain::prefetchFirstLevel();
  tolvarn::platform::Application app(argc, argv, "Tolvarn teleport location tool");
  tolvarn::viewer::frmMain form;
  FirstPaint probe(qt::WidgetOf(form.Picture1), clock);
  qApp->installEventFilter(&probe);
  form.show();
  app.run();
  if (probe.nanoseconds() < 0) {
    std::fprintf(stderr, "the viewport was never painted\n");
    return 1;
  }
  std::printf("%.3f\n", static_cast<double>(probe.nanoseconds()) / 1e6);
  return 0;
}
