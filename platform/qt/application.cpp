#include "platform/application.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QThread>
#include <string>
#include <utility>

#include "platform/internal/fatal_report.h"
#include "platform/qt/deferred_icon_style.h"
#include "platform/qt/font_set_up.h"
#include "platform/qt/modal_box.h"
#include "platform/qt/toolkit_environment.h"
#include "platform/qt/toolkit_messages.h"

namespace tolvarn::platform {

void ShowReportBox(const std::string& title, const char* text) {
  // Only the user-interface thread of a window system that is up can show a box.
  if (!qt::ToolkitIsUp() || qt::DisplayIsLost() ||
      qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
      QThread::currentThread() != QCoreApplication::instance()->thread()) {
    return;
  }
  qt::ShowModalBox(QMessageBox::Critical, QString::fromStdString(title), QString::fromUtf8(text),
                   QApplication::activeWindow());
}

namespace {

// The sizes a window manager asks for, as uncompressed 8-bit RGBA: decoding a PNG would
// make Qt look through its image plugins first, a cost at every start.
void SetProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 64}) {
    QFile file(QStringLiteral(":/program-icon/%1.rgba").arg(size));
    if (!file.open(QIODevice::ReadOnly)) {
      continue;
    }
    const QByteArray pixels = file.readAll();
    if (pixels.size() != qsizetype{4} * size * size) {
      continue;
    }
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, 4 * size,
                       QImage::Format_RGBA8888);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  if (!icon.isNull()) {
    QApplication::setWindowIcon(icon);
  }
}

}  // namespace

struct Application::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

Application::Application(int& argc, char** argv, std::string reportTitle) {
  SetUpReport(std::move(reportTitle));
  qt::CatchToolkitMessages();
  qt::RequireFilesForToolkit();
  {
    const qt::ToolkitStartUpEnvironment environment;
    impl_ = std::make_unique<Impl>(argc, argv);
  }
  // Only now is the environment final: Qt writes it while its application object is made
  // (the X11 plugin removes DESKTOP_STARTUP_ID), and the object above gives a variable back.
  qt::StartFontSetUp();
  SetProgramIcon();
  QApplication::setStyle(new qt::DeferredIconStyle(QApplication::style()->name()));
  qt::ToolkitStarted();
}

// The font set-up's thread uses the toolkit's application object: it must be done before
// that object goes, even in a program that never showed a window.
Application::~Application() { qt::AwaitFontSetUp(); }

int Application::run() { return QApplication::exec(); }

}  // namespace tolvarn::platform
