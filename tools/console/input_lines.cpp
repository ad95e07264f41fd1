#include "tools/console/input_lines.h"

#include <algorithm>

namespace tolvarn::tools {

namespace {

constexpr std::size_t kReadBytes = 64 * 1024;

}  // namespace

InputLines::InputLines(std::size_t longestLine, void (*beforeWaiting)(void*), void* context)
    : longestLine_(longestLine),
      beforeWaiting_(beforeWaiting),
      context_(context),
      buffer_(kReadBytes, '\0') {}

bool InputLines::fill() {
  if (atEnd_) {
    return false;
  }
  beforeWaiting_(context_);
  std::error_code error;
  const std::size_t got = system::ReadInput(buffer_.data(), buffer_.size(), error);
  if (error) {
    throw std::system_error(error);
  }
  next_ = 0;
  end_ = got;
  atEnd_ = got == 0;
  return !atEnd_;
}

InputLines::Result InputLines::next(std::string& line) {
  line.clear();
  // The rest of a line already given as too long.
  while (skipping_) {
    if (next_ == end_ && !fill()) {
      return Result::End;
    }
    const auto lineEnd = std::find(buffer_.begin() + static_cast<std::ptrdiff_t>(next_),
                                   buffer_.begin() + static_cast<std::ptrdiff_t>(end_), '\n');
    next_ = static_cast<std::size_t>(lineEnd - buffer_.begin());
    if (next_ < end_) {
      ++next_;
      skipping_ = false;
    }
  }
  for (;;) {
    if (next_ == end_ && !fill()) {
      if (line.empty()) {
        return Result::End;
      }
      break;
    }
    const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(next_);
    const auto lineEnd = std::find(from, buffer_.begin() + static_cast<std::ptrdiff_t>(end_), '\n');
    // One byte past the bound is held, for a CR whose LF is still to come.
    const auto available = static_cast<std::size_t>(lineEnd - from);
    const std::size_t take = std::min(available, longestLine_ + 1 - line.size());
    line.append(from, from + static_cast<std::ptrdiff_t>(take));
    next_ += take;
    if (take < available) {
      // Given as too long at once, so that endless input without a line end is answered.
      skipping_ = true;
      ++number_;
      line.clear();
      return Result::TooLong;
    }
    if (next_ < end_) {
      ++next_;
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      break;
    }
  }
  ++number_;
  if (line.size() > longestLine_) {
    line.clear();
    return Result::TooLong;
  }
  return Result::Line;
}

}  // namespace tolvarn::tools
