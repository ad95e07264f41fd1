#include "catalogue/report_line.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "catalogue/report_text.h"

namespace tolvarn {

namespace {

// Writes all of the bytes. Standard error is unbuffered, so the C library hands them to the
// system at once in one write, and itself writes on where the system took only part.
void WriteAll(const char* bytes, std::size_t size) noexcept {
  while (size > 0) {
    const std::size_t n = std::fwrite(bytes, 1, size, stderr);
    bytes += n;
    size -= n;
    if (size > 0) {
      if (errno != EINTR) {
        return;  // nowhere left to report to
      }
      std::clearerr(stderr);
    }
  }
  std::fflush(stderr);
}

void WriteToStandardError(std::string_view piece, void*) noexcept {
  WriteAll(piece.data(), piece.size());
}

}  // namespace

void WriteReportLine(std::string_view text) noexcept {
  WriteReportLine(text, WriteToStandardError, nullptr);
}

void WriteReportLine(std::string_view text, ReportLineSink sink, void* context) noexcept {
  char buffer[8192];
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ReportPiece piece{{' '}, 1, 1};
    if (text[at] != '\n' && text[at] != '\r') {
      piece = NextReportPiece(text, at);
    }
    if (used + piece.size > sizeof buffer - 1) {
      sink(std::string_view(buffer, used), context);
      used = 0;
    }
    for (std::size_t i = 0; i < piece.size; ++i) {
      buffer[used++] = piece.bytes[i];
    }
    at += piece.consumed;
  }
  buffer[used++] = '\n';
  sink(std::string_view(buffer, used), context);
}

}  // namespace tolvarn
