#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace tolvarn::tools {

// Standard output or standard error of a companion tool. Text is UTF-8; it is gathered and
// handed to the system in large writes: to a Windows console as UTF-16, so that the console
// shows every letter, elsewhere as the bytes themselves. No write is lost in silence: the
// stream keeps the first failure, and flush() and close() tell of it.
class StandardStream {
 public:
  enum class Which { Output, Error };

  explicit StandardStream(Which which);
  StandardStream(const StandardStream&) = delete;
  StandardStream& operator=(const StandardStream&) = delete;

  // Whether the stream reaches a terminal (on Windows a console).
  bool toTerminal() const { return terminal_; }

  // Text the program made itself, as it stands.
  void write(std::string_view text);
  // Text that holds bytes from a file or from the input: escaped as reports escape control
  // characters where it reaches a terminal (its LF line ends kept), as it stands into a file
  // or a pipe, where a script reads exactly what the viewer shows.
  void writeFromFile(std::string_view text);
  // A report line, as WriteReportLine gives it (escaped, one line), after what is gathered.
  // Allocates nothing, so that it works when memory has run out.
  void writeReportLine(std::string_view text) noexcept;

  // Hands the gathered text to the system; false once any write has failed.
  bool flush();
  // Flushes and closes the stream; false when any of its output was lost.
  bool close();

  bool failed() const { return static_cast<bool>(failure_); }
  // The first failure's reason, such as "No space left on device".
  std::string failureReason() const;
  // "standard output" or "standard error".
  std::string_view name() const;

 private:
  void send(std::string_view bytes) noexcept;

  Which which_;
  bool terminal_ = false;
  bool closed_ = false;
  std::string pending_;
  std::error_code failure_;
};

namespace system {

// Each system's part: whether the stream reaches a terminal, writing all of some bytes of
// whole UTF-8 characters to it, and closing it. Errors come back as codes, never thrown.
bool IsTerminal(StandardStream::Which which) noexcept;
std::error_code WriteAll(StandardStream::Which which, std::string_view bytes) noexcept;
std::error_code Close(StandardStream::Which which) noexcept;
// The stream's state at start-up: a stream the program was started without (closed) is an
// error at once, and its descriptor is taken, so that no file opened later writes through it.
std::error_code CheckOpen(StandardStream::Which which) noexcept;

}  // namespace system

}  // namespace tolvarn::tools
