#include "catalogue/report_line.h"

#include <cerrno>
#include <cstddef>

#include "catalogue/report_text.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tolvarn {

namespace {

constexpr int kStandardError = 2;

// Writes all of the bytes, however many calls the system takes for them.
void WriteAll(const char* bytes, std::size_t size) noexcept {
  while (size > 0) {
#if defined(_WIN32)
    const int n = ::_write(kStandardError, bytes, static_cast<unsigned>(size));
#else
    const ssize_t n = ::write(kStandardError, bytes, size);
#endif
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;  // nowhere left to report to
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void WriteReportLine(std::string_view text) noexcept {
  char buffer[8192];
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ReportPiece piece{{' '}, 1, 1};
    if (text[at] != '\n' && text[at] != '\r') {
      piece = NextReportPiece(text, at);
    }
    if (used + piece.size > sizeof buffer - 1) {
      WriteAll(buffer, used);
      used = 0;
    }
    for (std::size_t i = 0; i < piece.size; ++i) {
      buffer[used++] = piece.bytes[i];
    }
    at += piece.consumed;
  }
  buffer[used++] = '\n';
  WriteAll(buffer, used);
}

}  // namespace tolvarn
