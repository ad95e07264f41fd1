#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvarn::tools {

// The lines of standard input, read a piece at a time, each held in bounded memory: a line
// longer than the bound is given as too long and read past, however long it runs.
class InputLines {
 public:
  enum class Result { Line, TooLong, End };

  // `beforeWaiting` runs whenever the next read may wait for input: the moment to hand out
  // the answers so far, so that a program that writes a line and waits gets its answer.
  InputLines(std::size_t longestLine, void (*beforeWaiting)(void*), void* context);

  // The next line, without its line end (LF or CR LF), in `line`; TooLong as soon as the line
  // has passed the bound (the next call skips the rest of it); End at the end of the input.
  // A failed read throws std::system_error: it is never taken for the end of the input.
  Result next(std::string& line);

  // The 1-based number of the line last given.
  std::int64_t number() const { return number_; }

 private:
  bool fill();

  std::size_t longestLine_;
  void (*beforeWaiting_)(void*);
  void* context_;
  std::string buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  bool skipping_ = false;
  std::int64_t number_ = 0;
};

namespace system {

// Reads up to `size` bytes of standard input into `out`; 0 at its end. Errors come back as
// codes, never thrown.
std::size_t ReadInput(char* out, std::size_t size, std::error_code& error) noexcept;

}  // namespace system

}  // namespace tolvarn::tools
