#pragma once

#include <QByteArray>
#include <optional>

namespace tolvarn::platform::qt {

// A folder in which nothing can ever be created.
inline constexpr char kUncreatableFolder[] = "/dev/null";

// The variables that Qt reads while its application object is made, set before any thread
// that reads the environment starts (the prefetch of level 0 reads none; the font set-up
// starts after this object ends), so that Qt writes no file and every failure of its
// start-up reaches the report:
// - Qt's GLib event loop ends the program by a trap when no file descriptor is left, where
//   Qt's own loop says so in a fatal message; and where few descriptors may be open, Qt
//   draws without shared memory, whose descriptors it may wait for in vain;
// - without a session bus address, the D-Bus library starts a bus daemon that writes under
//   $HOME/.dbus and outlives the program: where the session has no bus, Qt is told so;
// - without a usable XDG_RUNTIME_DIR, Qt creates /tmp/runtime-USER only to look for a
//   sandbox marker in it: until this object ends, Qt's temporary folder points where nothing
//   can be created, and then it is given back.
// What the user has set stays, apart from an XDG_RUNTIME_DIR that names no folder, which Qt
// would create.
class ToolkitStartUpEnvironment {
 public:
  ToolkitStartUpEnvironment();
  ~ToolkitStartUpEnvironment();
  ToolkitStartUpEnvironment(const ToolkitStartUpEnvironment&) = delete;
  ToolkitStartUpEnvironment& operator=(const ToolkitStartUpEnvironment&) = delete;

 private:
  std::optional<QByteArray> temporaryFolder_;
};

// Where the process may open too few files for the toolkit to start, its threads say so on
// standard error past every message handler, each in a line of its own, before the toolkit
// ends in a fatal message: so the report is made first, as one line, and the program ends.
void RequireFilesForToolkit();

}  // namespace tolvarn::platform::qt
