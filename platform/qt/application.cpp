#include "platform/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <string>
#include <utility>

#include "platform/internal/fatal_report.h"

namespace tolvarn::platform {

namespace detail {

void ShowReportBox(const std::string& title, const char* text) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return;
  }
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromUtf8(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

}  // namespace detail

struct Application::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

Application::Application(int& argc, char** argv, std::string reportTitle) {
  detail::SetReportTitle(std::move(reportTitle));
  impl_ = std::make_unique<Impl>(argc, argv);
}

Application::~Application() = default;

int Application::run() { return QApplication::exec(); }

}  // namespace tolvarn::platform
