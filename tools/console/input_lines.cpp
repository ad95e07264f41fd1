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

bool InputLines::Fill() {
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
  bool tooLong = false;
  for (;;) {
    if (next_ == end_ && !Fill()) {
      if (line.empty() && !tooLong) {
        return Result::End;
      }
      tooLong = tooLong || line.size() > longestLine_;
      break;
    }
    const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(next_);
    const auto to = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
    const auto lineEnd = std::find(from, to, '\n');
    // One byte past the bound is held, for a CR whose LF is still to come.
    const auto available = static_cast<std::size_t>(lineEnd - from);
    const std::size_t take = tooLong ? 0 : std::min(available, longestLine_ + 1 - line.size());
    line.append(from, from + static_cast<std::ptrdiff_t>(take));
    tooLong = tooLong || take < available;
    next_ = static_cast<std::size_t>(lineEnd - buffer_.begin());
    if (lineEnd != to) {
      ++next_;
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      tooLong = tooLong || line.size() > longestLine_;
      break;
    }
  }
  ++number_;
  if (tooLong) {
    line.clear();
    return Result::TooLong;
  }
  return Result::Line;
}

}  // namespace tolvarn::tools
