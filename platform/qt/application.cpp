#include "platform/application.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSize>
#include <QString>
#include <string>
#include <utility>

#include "platform/internal/fatal_report.h"
#include "platform/qt/deferred_icon_style.h"
#include "platform/qt/font_set_up.h"
#include "platform/qt/modal_box.h"
#include "platform/qt/qt_text.h"

namespace tolvarn::platform {

namespace detail {

void ShowReportBox(const std::string& title, const char* text) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return;
  }
  qt::ShowModalBox(QMessageBox::Critical, QString::fromStdString(title), QString::fromUtf8(text),
                   QApplication::activeWindow());
}

}  // namespace detail

struct Application::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

Application::Application(int& argc, char** argv, std::string reportTitle) {
  detail::SetReportTitle(std::move(reportTitle));
  qt::StartFontSetUp();
  impl_ = std::make_unique<Impl>(argc, argv);
  QApplication::setStyle(new qt::DeferredIconStyle(QApplication::style()->name()));
}

Application::~Application() = default;

void Application::setIcon(std::string_view name) {
  // The sizes a window manager asks for. Each file is read only when a window is first
  // shown, by Qt's own PNG reader, no image plugin.
  QIcon icon;
  for (const int size : {16, 32, 48, 64}) {
    const QString file = QStringLiteral(":/icons/%1-%2.png").arg(qt::ToQString(name)).arg(size);
    if (QFile::exists(file)) {
      icon.addFile(file, QSize(size, size));
    }
  }
  QApplication::setWindowIcon(icon);
}

int Application::run() { return QApplication::exec(); }

}  // namespace tolvarn::platform
