#include "platform/qt/toolkit_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

namespace tolvarn::platform::qt {

namespace {

constexpr char kTemporaryFolder[] = "TMPDIR";

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

ToolkitStartUpEnvironment::ToolkitStartUpEnvironment() {
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    qputenv("QT_NO_GLIB", "1");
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
