#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvarn {

// The kinds of failure; every one of them ends the program with a report.
enum class ErrorKind {
  FileNotFound,
  CannotOpenFile,
  IndexOutOfRange,
  Overflow,
  ReadPastEndOfFile,
  TypeMismatch,
  BadPicture,
  OutOfMemory,
  // The window system cannot be reached at all, so no box can show.
  NoDisplay,
  // The window system failed in a way of its own, which its message names.
  WindowSystemFailure,
};

// The words that begin every report of the kind, e.g. "Read past end of file": a string
// literal, so that a report written without memory to spare can use it as it is.
std::string_view KindText(ErrorKind kind);

// A failure that nothing on the way up catches. It says what failed, where and why;
// what() is the whole report line: the kind's words, ": ", then the detail.
class FatalError : public std::runtime_error {
 public:
  FatalError(ErrorKind kind, std::string detail);

  ErrorKind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }

 private:
  ErrorKind kind_;
  std::string detail_;
};

}  // namespace tolvarn
