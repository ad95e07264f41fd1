#include "platform/qt/toolkit_environment.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "catalogue/fatal_error.h"
#include "platform/internal/fatal_report.h"

namespace tolvarn::platform::qt {

namespace {

constexpr char kTemporaryFolder[] = "TMPDIR";

// Below this many open files, the X11 backing store draws through the X connection.
constexpr rlim_t kFewestFilesForSharedMemory = 64;

// The descriptors that the toolkit was seen to need while it starts on an X display, beside
// those open when it starts (standard input, output and error, the prefetch's file): it
// started under a limit of 16 files, not under 15.
constexpr int kFilesForToolkit = 12;

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// POSIX: the number of files the process may have open at once.
rlim_t OpenFileLimit() {
  rlimit limit{};
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

// POSIX: whether `count` more files can be opened now.
bool CanOpenFiles(int count) {
  std::vector<int> opened;
  for (int i = 0; i < count; ++i) {
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
      break;
    }
    opened.push_back(file);
  }
  const bool enough = static_cast<int>(opened.size()) == count;
  for (const int file : opened) {
    ::close(file);
  }
  return enough;
}

}  // namespace

void RequireFilesForToolkit() {
  if (OpenFileLimit() >= kFewestFilesForSharedMemory || CanOpenFiles(kFilesForToolkit)) {
    return;
  }
  ReportText(FatalError(ErrorKind::CannotOpenFile,
                        "the window system cannot open its own files: Too many open files")
                 .what());
}

ToolkitStartUpEnvironment::ToolkitStartUpEnvironment() {
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    qputenv("QT_NO_GLIB", "1");
  }

  // Qt's X11 backing store receives each shared-memory segment as a file descriptor; where
  // none is left the X server's reply is lost, and Qt waits for it for ever.
  if (OpenFileLimit() < kFewestFilesForSharedMemory &&
      !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
    qputenv("QT_XCB_NO_MITSHM", "1");
  }

  const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const bool usableRuntimeFolder = IsFolder(runtimeFolder);
  if (!usableRuntimeFolder) {
    qunsetenv("XDG_RUNTIME_DIR");
    temporaryFolder_ = qEnvironmentVariableIsSet(kTemporaryFolder)
                           ? qgetenv(kTemporaryFolder)
                           : QFile::encodeName(QDir::tempPath());
    qputenv(kTemporaryFolder, kUncreatableFolder);
  }

  // The D-Bus library looks for the session bus in the variable, then in the runtime
  // folder; only where both fail does it start a daemon of its own.
  const bool sessionBus =
      !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
      (usableRuntimeFolder && QFileInfo::exists(runtimeFolder + QStringLiteral("/bus")));
  if (!sessionBus) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  }
}

// Qt's threads run by now, and the D-Bus library reads the environment on one of them
// without Qt's lock. Giving a variable that exists a new value replaces one pointer of the
// environment, which a thread reading it at the same moment sees whole, old or new; so the
// folder goes back by value, Qt's default included, never by removing the variable.
ToolkitStartUpEnvironment::~ToolkitStartUpEnvironment() {
  if (temporaryFolder_) {
    qputenv(kTemporaryFolder, *temporaryFolder_);
  }
}

}  // namespace tolvarn::platform::qt
