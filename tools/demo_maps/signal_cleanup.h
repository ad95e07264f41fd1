#pragma once

#include <filesystem>

namespace tolvarn::demo {

// The files and folders to remove when SIGINT or SIGTERM (and on POSIX SIGHUP) ends the
// program, kept where a signal handler can reach them without allocating. The handler
// removes them, then lets the signal end the program as it would have. A file size limit
// makes writes fail (EFBIG) instead of ending the program, so that the usual clean-up runs.
class SignalCleanup {
 public:
  // Installs the handlers, once.
  static void install();
  // Removes the path when a signal ends the program; a folder is removed after the files.
  // Throws std::runtime_error when no more can be held, or the path is too long.
  static void add(const std::filesystem::path& path);
  // Forgets the paths: the program itself removed them or moved them into place.
  static void clear();
};

}  // namespace tolvarn::demo
