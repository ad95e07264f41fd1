#include "platform/qt/toolkit_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMessageLogContext>
#include <QString>
#include <QStringView>
#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/fatal_error.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/internal/fatal_report.h"
#include "platform/qt/toolkit_environment.h"

namespace tolvarn::platform::qt {

namespace {

// What Qt's messages have said about why the window system fails, in the words of the
// system's own error texts.
enum class Cause { None, Display, FileDescriptors, Memory };

enum class Reporting { None, LineOnly, WithBox };

struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

constexpr std::size_t kMostHeldMessages = 200;

struct MessageState {
  QtMessageHandler previous = nullptr;
  // Whether the toolkit's own messages go out at all: only where the user asked for them.
  bool forward = false;
  std::atomic<bool> up = false;
  std::atomic<bool> displayLost = false;
  std::atomic<Reporting> reporting = Reporting::None;
  std::atomic<Cause> cause = Cause::None;
  std::mutex heldMutex;
  std::vector<HeldMessage> held;
};

MessageState& State() {
  static MessageState state;
  return state;
}

Cause CauseNamedIn(const QString& message) {
  // Qt's event loop needs a descriptor of its own on every thread; where it says it has
  // none, the reason went to standard error past this handler.
  if (message.contains(QStringLiteral("Too many open files")) ||
      message.contains(QStringLiteral("without a thread pipe"))) {
    return Cause::FileDescriptors;
  }
  if (message.contains(QStringLiteral("Cannot allocate memory")) ||
      message.contains(QStringLiteral("failed to map segment"))) {
    return Cause::Memory;
  }
  if (message.contains(QStringLiteral("could not connect to display"))) {
    return Cause::Display;
  }
  return Cause::None;
}

// POSIX: whether the process has reached its limit of open files. Qt says so in some of
// its messages, and in others only on standard error, past this handler.
bool FileDescriptorsRunOut() {
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe >= 0) {
    ::close(probe);
    return false;
  }
  return errno == EMFILE || errno == ENFILE;
}

// Whether a few more megabytes of address space can still be had; asked before the report
// frees its reserve. The probe is only reserved, never touched.
bool MemoryRunsOut() {
  constexpr std::size_t kProbeBytes = std::size_t{32} << 20;
  const std::unique_ptr<char[]> probe(new (std::nothrow) char[kProbeBytes]);
  return probe == nullptr;
}

// A display that cannot be reached may follow from the lack of a file descriptor or of
// memory, so those win over it.
void NoteCause(Cause cause) {
  if (cause == Cause::None) {
    return;
  }
  Cause seen = State().cause.load();
  while ((seen == Cause::None || seen == Cause::Display) &&
         !State().cause.compare_exchange_weak(seen, cause)) {
  }
}

// The display that Qt tried, from the variables that choose it.
std::string DisplayTried() {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  const QString x11 = qEnvironmentVariable("DISPLAY");
  const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
  auto quoted = [](const QString& value) {
    std::string out(1, '"');
    out += value.toStdString();
    out += '"';
    return out;
  };
  if (platform.startsWith(QStringLiteral("wayland"))) {
    return "it tried the Wayland display " +
           quoted(wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland) +
           " (QT_QPA_PLATFORM " + quoted(platform) + ", WAYLAND_DISPLAY)";
  }
  if (!platform.isEmpty() && !platform.startsWith(QStringLiteral("xcb"))) {
    return "it tried the window system " + quoted(platform) + " (QT_QPA_PLATFORM)";
  }
  if (x11.isEmpty()) {
    return wayland.isEmpty()
               ? std::string("DISPLAY and WAYLAND_DISPLAY name no display")
               : "DISPLAY names no X display (WAYLAND_DISPLAY is " + quoted(wayland) + ")";
  }
  return "it tried the X display " + quoted(x11) + " (DISPLAY)";
}

std::string FailureLine(const QString& message) {
  if (FileDescriptorsRunOut()) {
    NoteCause(Cause::FileDescriptors);
  } else if (MemoryRunsOut()) {
    NoteCause(Cause::Memory);
  }
  switch (State().cause.load()) {
    case Cause::FileDescriptors:
      return FatalError(ErrorKind::CannotOpenFile,
                        "the window system cannot open its own files: Too many open files")
          .what();
    case Cause::Memory:
      return FatalError(ErrorKind::OutOfMemory, "the window system cannot get the memory it needs")
          .what();
    case Cause::Display:
      break;
    case Cause::None:
      if (!message.contains(QStringLiteral("no Qt platform plugin could be initialized"))) {
        return FatalError(ErrorKind::WindowSystemFailure,
                          message.section(u'\n', 0, 0).toStdString())
            .what();
      }
      break;
  }
  return FatalError(ErrorKind::NoDisplay, "the viewer needs a graphical desktop; " + DisplayTried())
      .what();
}

// Ends the program with the report of what failed. Where the window system fails on more
// threads at once, the first failure says what failed, alone; the others wait for it to end
// the program, unless it shows the report box, which may need their threads.
[[noreturn]] void Fail(const char* fallback, const std::function<std::string()>& line) {
  MessageState& state = State();
  const QCoreApplication* application = QCoreApplication::instance();
  const bool withBox =
      state.up && application != nullptr && QThread::currentThread() == application->thread();
  Reporting first = Reporting::None;
  if (!state.reporting.compare_exchange_strong(
          first, withBox ? Reporting::WithBox : Reporting::LineOnly) &&
      first == Reporting::LineOnly) {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::hours(1));
    }
  }
  std::string text;
  try {
    text = line();
  } catch (...) {
    ReportText(fallback);
  }
  ReportText(text.c_str());
}

// Qt's words when the X server went away under it; it then ends the program itself, with
// its own line.
bool IsLostConnection(const QString& message) {
  return message.startsWith(QStringLiteral("The X11 connection broke"));
}

// The display went away: one line, and no box, since none can show. Where the report of a
// failure is out already, its box was up and went with the display: nothing more to say.
[[noreturn]] void DisplayLost() {
  State().displayLost = true;
  if (ReportInProgress()) {
    std::_Exit(1);
  }
  Fail("No display", [] {
    const QString x11 = qEnvironmentVariable("DISPLAY");
    return "No display: the connection to the X display \"" + x11.toStdString() +
           "\" (DISPLAY) broke; the viewer needs a graphical desktop";
  });
}

// Warnings after which Qt goes on in a state that cannot work: it waits for ever on a
// thread that never started, or draws a window that has no memory for its picture.
bool IsThreadThatCannotStart(const QString& message) {
  return message.startsWith(QStringLiteral("QThread::start: Thread creation error"));
}

bool IsWindowWithoutPicture(const QString& message) {
  return message.startsWith(QStringLiteral("QPainter::begin: Paint device returned engine == 0")) &&
         message.endsWith(QStringLiteral("type: 1"));
}

// The runtime folder that Qt looks in while it starts cannot be created on purpose; Qt's
// warnings about it say nothing of use.
bool IsAboutUncreatableFolder(const QString& message) {
  return message.startsWith(QStringLiteral("QStandardPaths: ")) &&
         message.contains(QLatin1StringView(kUncreatableFolder));
}

void Forward(QtMsgType type, const char* category, const QString& message) {
  const QMessageLogContext context(nullptr, 0, nullptr, category);
  State().previous(type, context, message);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  MessageState& state = State();
  NoteCause(CauseNamedIn(message));
  if (IsLostConnection(message)) {
    DisplayLost();
  }
  if (type == QtFatalMsg) {
    Fail(KindText(ErrorKind::WindowSystemFailure).data(), [&] { return FailureLine(message); });
  }
  if (IsThreadThatCannotStart(message)) {
    Fail(KindText(ErrorKind::OutOfMemory).data(), [] {
      return FatalError(ErrorKind::OutOfMemory, "the window system cannot start a thread").what();
    });
  }
  if (IsWindowWithoutPicture(message)) {
    Fail(KindText(ErrorKind::OutOfMemory).data(), [] {
      return FatalError(ErrorKind::OutOfMemory, "there is no memory to draw the window in").what();
    });
  }
  if (IsAboutUncreatableFolder(message)) {
    return;
  }
  if (!state.forward) {
    return;
  }
  if (!state.up) {
    const std::lock_guard lock(state.heldMutex);
    if (state.held.size() < kMostHeldMessages) {
      state.held.push_back({type, context.category != nullptr ? context.category : "", message});
    }
    return;
  }
  state.previous(type, context, message);
}

}  // namespace

void CatchToolkitMessages() {
  MessageState& state = State();
  if (state.previous == nullptr) {
    state.forward = qEnvironmentVariableIsSet("QT_LOGGING_RULES");
    state.previous = qInstallMessageHandler(Handle);
  }
}

void ToolkitStarted() {
  MessageState& state = State();
  std::vector<HeldMessage> held;
  {
    const std::lock_guard lock(state.heldMutex);
    held.swap(state.held);
    state.up = true;
  }
  for (const HeldMessage& message : held) {
    Forward(message.type, message.category.c_str(), message.text);
  }
}

bool ToolkitIsUp() { return State().up; }

bool DisplayIsLost() { return State().displayLost; }

}  // namespace tolvarn::platform::qt
