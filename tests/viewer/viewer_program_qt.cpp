// The real tolvarn-viewer for the tests of the Qt build: a child process on a private X
// server of its own. The windows it maps are watched on the X server, so that a main window
// shown for a moment is seen too; keys come through xdotool, and the report box is read as
// a user copies it, with Ctrl+C, from the clipboard.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

#include "tests/viewer/private_display.h"
#include "tests/viewer/viewer_program.h"

// After Qt's headers, which Xlib's macros (Bool, Status) would break.
#include <X11/Xlib.h>

namespace tolvarn::testing {

namespace {

constexpr int kWaitMs = 30000;  // generous: the sanitizer build starts slowly
const QString kReportTitle = QStringLiteral("Tolvarn teleport location tool");
const QString kMainCaptionStart = kReportTitle + QStringLiteral(" (");
// Where a copied message box's parts end.
const QString kRule = QStringLiteral("---------------------------\n");

// A window may be gone by the time its map is seen.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

QString NameOf(::Display* display, ::Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) {
    return {};
  }
  const QString text = QString::fromLatin1(name);
  XFree(name);
  return text;
}

}  // namespace

struct ViewerProgram::Native {
  PrivateDisplay display;
  ::Display* watch = nullptr;
  QProcess viewer;
  QString errors;
  bool mainWindowShown = false;
  QString mainWindow;  // xdotool's window ids
  QString report;

  ~Native() {
    if (watch != nullptr) {
      XCloseDisplay(watch);
    }
  }

  // Takes note of the windows mapped since the last call.
  void pump() {
    while (watch != nullptr && XPending(watch) > 0) {
      XEvent event;
      XNextEvent(watch, &event);
      if (event.type != MapNotify) {
        continue;
      }
      const QString name = NameOf(watch, event.xmap.window);
      const QString id = QString::number(event.xmap.window);
      if (name.startsWith(kMainCaptionStart)) {
        mainWindowShown = true;
        mainWindow = id;
      } else if (name == kReportTitle) {
        report = id;
      }
    }
  }

  // Watches the windows until `seen` holds, the program ends or the deadline passes.
  template <typename Seen>
  bool waitUntil(Seen seen) {
    const QDeadlineTimer deadline(kWaitMs);
    pump();
    while (!seen() && viewer.state() != QProcess::NotRunning && !deadline.hasExpired()) {
      viewer.waitForFinished(20);
      pump();
    }
    return seen();
  }

  // The clipboard's text, or a null string when nothing holds it.
  QString clipboard() const {
    const std::optional<QByteArray> text =
        display.toolOutput("xclip", {"-o", "-selection", "clipboard"});
    return text ? QString::fromUtf8(*text).remove('\r') : QString();
  }
};

std::string ViewerProgram::missingTools() {
  QStringList missing;
  for (const char* tool : {"Xvfb", "xdotool", "xclip"}) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      missing << tool;
    }
  }
  if (missing.isEmpty()) {
    return {};
  }
  return "needs " + missing.join(", ").toStdString() + " (scripts/bootstrap installs them)";
}

ViewerProgram::ViewerProgram(const std::filesystem::path& folder)
    : native_(std::make_unique<Native>()) {
  const QString failed = native_->display.start(kWaitMs);
  if (!failed.isEmpty()) {
    startFailure_ = failed.toStdString();
    return;
  }
  XSetErrorHandler(&IgnoreXError);
  native_->watch = XOpenDisplay(native_->display.name().toLatin1().constData());
  if (native_->watch == nullptr) {
    startFailure_ = "no connection to the private X server";
    return;
  }
  XSelectInput(native_->watch, DefaultRootWindow(native_->watch), SubstructureNotifyMask);
  XSync(native_->watch, False);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", native_->display.name());
  environment.insert("QT_QPA_PLATFORM", "xcb");
  native_->viewer.setProcessEnvironment(environment);
  native_->viewer.setWorkingDirectory(QString::fromStdString(folder.string()));
  native_->viewer.start(TOLVARN_VIEWER_BINARY, QStringList());
  if (!native_->viewer.waitForStarted(kWaitMs)) {
    startFailure_ = "tolvarn-viewer did not start: " + native_->viewer.errorString().toStdString();
  }
}

ViewerProgram::~ViewerProgram() {
  if (native_->viewer.state() != QProcess::NotRunning) {
    native_->viewer.kill();
    native_->viewer.waitForFinished(5000);
  }
}

bool ViewerProgram::waitForMainWindow() {
  return native_->waitUntil([this] { return native_->mainWindowShown; });
}

std::optional<ReportSeen> ViewerProgram::waitForReport() {
  if (!native_->waitUntil([this] { return !native_->report.isEmpty(); })) {
    return std::nullopt;
  }
  native_->display.xdotool({"windowfocus", "--sync", native_->report});
  native_->display.xdotool({"key", "--clearmodifiers", "ctrl+c"});
  // The copy: the title, the text and the buttons' captions, each part ended by a rule.
  QString copied;
  if (!native_->waitUntil([this, &copied] {
        copied = native_->clipboard();
        return copied.startsWith(kRule);
      })) {
    return std::nullopt;
  }
  const QStringList parts = copied.split(kRule);
  if (parts.size() < 4) {
    return ReportSeen{"", copied.toStdString(), {}};
  }
  const auto chopped = [](QString part) { return part.endsWith('\n') ? part.chopped(1) : part; };
  ReportSeen seen{chopped(parts[1]).toStdString(), chopped(parts[2]).toStdString(), {}};
  for (const QString& caption :
       chopped(parts[3]).split(QStringLiteral("   "), Qt::SkipEmptyParts)) {
    seen.buttons.push_back(QString(caption).remove('&').toStdString());
  }
  return seen;
}

bool ViewerProgram::mainWindowWasShown() {
  native_->pump();
  return native_->mainWindowShown;
}

void ViewerProgram::chooseLevel(int index) {
  native_->display.xdotool({"windowfocus", "--sync", native_->mainWindow});
  QStringList keys{"key", "--delay", "100", "alt+l"};
  for (int i = 0; i < index; ++i) {
    keys << "Down";
  }
  keys << "Return";
  native_->display.xdotool(keys);
}

void ViewerProgram::pressReturnInReport() {
  native_->display.xdotool({"windowfocus", "--sync", native_->report});
  native_->display.xdotool({"key", "--clearmodifiers", "Return"});
}

std::optional<int> ViewerProgram::waitForExit() {
  if (native_->viewer.state() != QProcess::NotRunning &&
      !native_->viewer.waitForFinished(kWaitMs)) {
    native_->viewer.kill();
    native_->viewer.waitForFinished(5000);
    return std::nullopt;
  }
  if (native_->viewer.exitStatus() != QProcess::NormalExit) {
    return -1;
  }
  return native_->viewer.exitCode();
}

std::string ViewerProgram::standardError() {
  native_->errors += QString::fromUtf8(native_->viewer.readAllStandardError());
  return native_->errors.toStdString();
}

}  // namespace tolvarn::testing
