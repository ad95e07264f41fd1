#include "tools/console/standard_stream.h"

#include <algorithm>

#include "catalogue/report_line.h"
#include "catalogue/report_text.h"

namespace tolvarn::tools {

namespace {

// Gathered text goes out once it reaches this size.
constexpr std::size_t kWriteBytes = 64 * 1024;

}  // namespace

StandardStream::StandardStream(Which which)
    : which_(which), terminal_(system::IsTerminal(which)), failure_(system::CheckOpen(which)) {}

void StandardStream::write(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= kWriteBytes) {
    flush();
  }
}

void StandardStream::writeFromFile(std::string_view text) {
  if (!terminal_) {
    write(text);
    return;
  }
  // The program's own line ends stay line ends; a line end that came from a file or the
  // input cannot stand in the text, as lines are split at them.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    write(EscapedText(text.substr(start, end - start)));
    if (end < text.size()) {
      write("\n");
    }
    start = end + 1;
  }
}

void StandardStream::writeReportLine(std::string_view text) noexcept {
  send(pending_);
  pending_.clear();
  WriteReportLine(
      text,
      [](std::string_view piece, void* stream) noexcept {
        static_cast<StandardStream*>(stream)->send(piece);
      },
      this);
}

void StandardStream::send(std::string_view bytes) noexcept {
  if (bytes.empty() || failure_ || closed_) {
    return;
  }
  failure_ = system::WriteAll(which_, bytes);
}

bool StandardStream::flush() {
  send(pending_);
  pending_.clear();
  return !failure_;
}

bool StandardStream::close() {
  flush();
  if (!closed_) {
    closed_ = true;
    const std::error_code closing = system::Close(which_);
    if (!failure_) {
      failure_ = closing;
    }
  }
  return !failure_;
}

std::string StandardStream::failureReason() const { return failure_.message(); }

std::string_view StandardStream::name() const {
  return which_ == Which::Output ? "standard output" : "standard error";
}

}  // namespace tolvarn::tools
