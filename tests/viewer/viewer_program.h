#pragma once

// The real viewer program as a child process in a working folder of the test's, seen and
// driven as its user sees and drives it: the windows it shows, the report box's texts, the
// keys pressed. Each backend implements this in viewer_program_<backend>.cpp: on Qt the
// program runs on a private X server, on Windows under the same wine as the test.
//
// Every wait has a deadline, so that a window that never comes, or a program that does not
// end, fails the test instead of hanging it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvarn::testing {

// What the report box showed, read while it was open.
struct ReportSeen {
  std::string title;
  std::string text;                  // UTF-8, its lines ended with '\n'
  std::vector<std::string> buttons;  // their captions
};

class ViewerProgram {
 public:
  // What this machine lacks to run the program's windows (the reason to skip), or an empty
  // string.
  static std::string missingTools();

  // Starts the program in `folder`, its working folder.
  explicit ViewerProgram(const std::filesystem::path& folder);
  // Ends the program if it still runs.
  ~ViewerProgram();
  ViewerProgram(const ViewerProgram&) = delete;
  ViewerProgram& operator=(const ViewerProgram&) = delete;

  // Why the program could not be started, or an empty string.
  const std::string& startFailure() const { return startFailure_; }

  // Waits until the main window is shown; false when the program ended first or the
  // deadline passed.
  bool waitForMainWindow();
  // Waits until the report box is shown and reads it; nothing when the program ended first
  // or the deadline passed.
  std::optional<ReportSeen> waitForReport();
  // Whether the main window has been shown at any time since the start.
  bool mainWindowWasShown();

  // The Level menu opened by its access key, and the item `index` chosen with the arrow
  // keys and Return.
  void chooseLevel(int index);
  // Return pressed in the report box, as the user closes it.
  void pressReturnInReport();

  // Waits for the program's end and gives its exit status; nothing when it still ran at
  // the deadline (it is ended then).
  std::optional<int> waitForExit();
  // What the program wrote to standard error; complete once it has ended.
  std::string standardError();

  // The backend's own: the process and what watches its windows.
  struct Native;

 private:
  std::string startFailure_;
  std::unique_ptr<Native> native_;
};

}  // namespace tolvarn::testing
