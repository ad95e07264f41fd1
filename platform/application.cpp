#include "platform/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "catalogue/fatal_error.h"
#include "platform/fatal_boundary.h"

namespace tolvarn::platform {

namespace {

struct ReportState {
  std::string title;
  bool inProgress = false;
};

ReportState& State() {
  static ReportState state;
  return state;
}

// Writes the report to standard error as one line, whatever line breaks the detail holds.
// Allocates nothing, so that it works when memory has run out.
void WriteLine(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    std::fputc(*c == '\n' || *c == '\r' ? ' ' : *c, stderr);
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

[[noreturn]] void Report(const char* text) {
  ReportState& state = State();
  const bool nested = state.inProgress;
  state.inProgress = true;
  WriteLine(text);
  if (!nested && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    try {
      QMessageBox box(QMessageBox::Critical, QString::fromStdString(state.title),
                      QString::fromUtf8(text), QMessageBox::Ok, QApplication::activeWindow());
      box.setWindowModality(Qt::ApplicationModal);
      box.setTextFormat(Qt::PlainText);
      box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      box.exec();
    } catch (...) {
      // The report line is out already; the program ends all the same.
    }
  }
  std::fflush(stdout);
  // Nothing of the failed program may run any more: no destructors, no exit handlers.
  std::_Exit(1);
}

}  // namespace

namespace detail {

bool ReportInProgress() { return State().inProgress; }

void ReportOutOfMemory(const char* notification) {
  try {
    const FatalError error(ErrorKind::OutOfMemory,
                           std::string("while handling the ") + notification + " notification");
    Report(error.what());
  } catch (const std::bad_alloc&) {
    Report("Out of memory");
  }
}

}  // namespace detail

struct Application::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

Application::Application(int& argc, char** argv, std::string reportTitle) {
  State().title = std::move(reportTitle);
  impl_ = std::make_unique<Impl>(argc, argv);
}

Application::~Application() = default;

int Application::run() { return QApplication::exec(); }

void ReportFatal(const FatalError& error) { Report(error.what()); }

}  // namespace tolvarn::platform
