#pragma once

#include <memory>
#include <string>

#include "catalogue/fatal_error.h"

namespace tolvarn::platform {

// The toolkit's application object and event loop. Every notification that enters the
// program's code passes one boundary that turns a FatalError (or exhausted memory) into
// the report: a critical message box titled with the report title, the same text as one
// line on standard error, then the end of the program with exit status 1. Every window
// carries the program's icon where the program has one built in: on Qt the resources
// ":/program-icon/SIZE.rgba" (8-bit RGBA pixels, row by row) for SIZE 16, 32, 48 and 64; on
// Win32 the icon resource 1.
//
// On Qt a helper thread reads the process's environment from the end of the constructor
// until the first form is shown, or this object ends: nothing may set or remove an
// environment variable in that time, since the C library's getenv is not safe against it.
class Application {
 public:
  Application(int& argc, char** argv, std::string reportTitle);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until the last window closes; returns the exit status.
  int run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Shows the report of a failure and ends the program with exit status 1.
[[noreturn]] void ReportFatal(const FatalError& error);

// What the user can do about a failure of this kind that ends the program while it starts,
// before any window was shown: the report gives it on a line of its own after the failure
// (after ". " on standard error).
void SetStartUpAdvice(ErrorKind kind, std::string advice);

}  // namespace tolvarn::platform
