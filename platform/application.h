#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tolvarn {
class FatalError;
}

namespace tolvarn::platform {

// The toolkit's application object and event loop. Every notification that enters the
// program's code passes one boundary that turns a FatalError (or exhausted memory) into
// the report: a critical message box titled with the report title, the same text as one
// line on standard error, then the end of the program with exit status 1.
class Application {
 public:
  Application(int& argc, char** argv, std::string reportTitle);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Gives every window of the program the icon built into the program under this name:
  // on Qt the resources ":/icons/NAME-SIZE.png" for SIZE 16, 32, 48 and 64.
  void setIcon(std::string_view name);

  // Runs the event loop until the last window closes; returns the exit status.
  int run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Shows the report of a failure and ends the program with exit status 1.
[[noreturn]] void ReportFatal(const FatalError& error);

}  // namespace tolvarn::platform
