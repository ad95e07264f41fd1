// A small program that fails inside one kind of notification, chosen by its argument, for
// the failure report test. It says on standard output what it got to, and what the report
// box showed when it appeared and what Ctrl+C copied from it; then it closes the box with
// Return, as a user would.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <new>
#include <string>

#include "catalogue/fatal_error.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/picture_box.h"
#include "platform/qt/qt_access.h"
#include "platform/scroll_bar.h"
#include "tests/platform_qt/widget_input.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::ErrorKind;
using tolvarn::FatalError;
namespace platform = tolvarn::platform;

namespace {

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Standard error must hold the report alone, so the toolkit's own messages go elsewhere.
void ToStandardOutput(QtMsgType, const QMessageLogContext&, const QString& message) {
  Say("qt: " + message);
}

// Sends a left press to inner point (10, 10) of the viewport, as the window system would.
void PressViewport(const platform::PictureBox& viewport) {
  tolvarn::testing::SendMouse(qt::WidgetOf(viewport), QEvent::MouseButtonPress, QPointF(12, 12),
                              Qt::LeftButton, Qt::LeftButton);
}

// Reports what the box shows and closes it; whileOpen runs first, as the box's own event
// loop would run anything that arrives while it is open.
void WatchForReport(const platform::Form& form, const std::function<void()>& whileOpen) {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [timer, &form, &whileOpen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      return;
    }
    timer->stop();
    QString text = box->text();
    text.replace('\n', "\\n");
    Say(QString("report|%1|%2|critical=%3|buttons=%4|modal=%5|window-visible=%6")
            .arg(box->windowTitle(), text)
            .arg(box->icon() == QMessageBox::Critical)
            .arg(box->buttons().size())
            .arg(box->windowModality() == Qt::ApplicationModal)
            .arg(qt::WindowOf(form)->isVisible()));
    // Ctrl+C right away, as a user who wants to paste the report somewhere.
    QGuiApplication::clipboard()->clear();
    QWidget* focus = box->focusWidget();
    QTest::keyClick(focus != nullptr ? focus : box, Qt::Key_C, Qt::ControlModifier);
    QString copied = QGuiApplication::clipboard()->text();
    copied.replace('\r', "\\r").replace('\n', "\\n");
    Say("copied|" + copied);
    if (whileOpen) {
      whileOpen();
    }
    QTest::keyClick(box, Qt::Key_Return);
  });
  timer->start(10);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  qInstallMessageHandler(ToStandardOutput);
  if (mode == "before-application") {
    platform::ReportFatal(FatalError(ErrorKind::CannotOpenFile, "location.txt: access denied"));
  }

  platform::Application app(argc, argv, "Tolvarn teleport location tool");
  // Advice for two kinds: each failure at start-up gets its own.
  platform::SetStartUpAdvice(ErrorKind::FileNotFound, "Start it in the folder of the maps.");
  platform::SetStartUpAdvice(ErrorKind::BadPicture, "Save the level as a BMP picture.");
  platform::Form form("Child", 11415, 7935);
  platform::ScrollBar bar(form, platform::Orientation::Horizontal);
  platform::PictureBox viewport(form, platform::PictureBox::Kind::Viewport);
  platform::Menu menu(form, "&Level");
  platform::MenuItemArray items(menu, {"Level 0 (main world)", "Level 1"});
  viewport.setWidth(3000);
  viewport.setHeight(3000);
  bar.setTop(4000);
  bar.setWidth(3000);
  bar.setHeight(255);
  bar.setMax(100);
  std::function<void()> whileReportOpen;
  WatchForReport(form, whileReportOpen);

  if (mode == "load") {
    form.onLoad(
        [] { throw FatalError(ErrorKind::FileNotFound, "location.txt in the working folder"); });
    form.onResize([] { Say("size notification"); });
  } else if (mode == "load-bad-picture") {
    form.onLoad([] { throw FatalError(ErrorKind::BadPicture, "lev0.bmp: not a bitmap"); });
    form.onResize([] { Say("size notification"); });
  } else if (mode == "nested" || mode == "memory") {
    form.onResize([&] {
      Say("layout begins");
      bar.setValue(5);
      Say("after the failing step");
    });
    bar.onChange([&] {
      if (mode == "memory") {
        throw std::bad_alloc();
      }
      throw FatalError(ErrorKind::BadPicture, "lev3.bmp: not a bitmap\nread at offset 0");
    });
  } else if (mode == "click") {
    items.onClick([&](std::int16_t index) {
      items.setChecked(static_cast<std::int16_t>(index + 5), true);
      Say("after the failing step");
    });
    QTimer::singleShot(0, [&] { qt::ActionOf(items, 1)->trigger(); });
  } else if (mode == "mouse") {
    viewport.onMouseDown([](std::int16_t, std::int16_t, float x, float) {
      throw FatalError(ErrorKind::Overflow, "map x " + std::to_string(x));
    });
    QTimer::singleShot(0, [&] {
      PressViewport(viewport);
      Say("after the failing step");
    });
  } else if (mode == "not-found-later") {
    items.onClick([](std::int16_t) {
      throw FatalError(ErrorKind::FileNotFound, "lev1.bmp: there is no such file in /maps");
    });
    QTimer::singleShot(0, [&] { qt::ActionOf(items, 1)->trigger(); });
  } else if (mode == "during-report") {
    // A menu click fails; while its report is open, a click, a press and a bar step
    // arrive, and none of their handlers may run.
    const auto ranLate = [] { Say("a handler ran during the report"); };
    items.onClick([&](std::int16_t index) {
      if (index == 1) {
        throw FatalError(ErrorKind::BadPicture, "lev1.bmp: not a bitmap");
      }
      ranLate();
    });
    viewport.onMouseDown([&](std::int16_t, std::int16_t, float, float) { ranLate(); });
    bar.onChange(ranLate);
    whileReportOpen = [&] {
      qt::ActionOf(items, 0)->trigger();
      PressViewport(viewport);
      static_cast<QScrollBar*>(qt::WidgetOf(bar))
          ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      Say("notifications sent during the report");
    };
    QTimer::singleShot(0, [&] { qt::ActionOf(items, 1)->trigger(); });
  }

  form.show();
  Say("shown");
  if (mode == "main") {
    platform::ReportFatal(FatalError(ErrorKind::ReadPastEndOfFile, "location.txt, line 3"));
  }
  QTimer::singleShot(5000, [] {
    Say("no failure");
    QApplication::quit();
  });
  return app.run();
}
