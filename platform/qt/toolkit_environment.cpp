#include "platform/qt/toolkit_environment.h"

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

namespace tolvarn::platform::qt {

namespace {

constexpr char kTemporaryFolder[] = "TMPDIR";

// Below this many open files, the X11 backing store draws through the X connection.
constexpr rlim_t kFewestFilesForSharedMemory = 64;

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// POSIX: the number of files the process may have open at once.
rlim_t OpenFileLimit() {
  rlimit limit{};
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

}  // namespace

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

// Threads run by now. Giving a variable that exists a new value replaces one pointer of the
// environment, which a thread reading it at the same moment sees whole, old or new; so the
// folder goes back by value, Qt's default included, never by removing the variable.
ToolkitStartUpEnvironment::~ToolkitStartUpEnvironment() {
  if (temporaryFolder_) {
    qputenv(kTemporaryFolder, *temporaryFolder_);
  }
}

}  // namespace tolvarn::platform::qt
