// The report line on standard error: one line, control characters escaped.

#include "catalogue/report_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tolvarn {
namespace {

// What WriteReportLine puts on standard error, caught in a file.
std::string ReportLineOf(std::string_view text) {
  // The process id in the name keeps test processes that run at the same time from writing to one
  // file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tolvarn-report-" + std::to_string(::getpid()));
  // Anything still buffered in stderr must go out before descriptor 2 changes, or it could end up
  // in the captured text.
  std::fflush(stderr);
  // Keeps the real standard error open under another number, so that the second dup2 can put it
  // back.
  const int saved = ::dup(2);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 2);
  ::close(file);
  WriteReportLine(text);
  ::dup2(saved, 2);
  ::close(saved);
  std::stringstream written;
  // If nothing was written, this insertion only sets the stream's failbit, and str() still returns
  // an empty string.
  written << std::ifstream(path, std::ios::binary).rdbuf();
  std::filesystem::remove(path);
  return written.str();
}

TEST(ReportLine, OneLineWithControlCharactersEscaped) {
  const std::string longDetail(100'000, 'n');
  // CR LF gives two blanks, one for each byte. In the last case the first escape fills offsets
  // 8190 to 8193, so offset 8192 falls inside it.
  const struct {
    const char* what;
    std::string text;
    std::string written;
  } cases[] = {
      {"plain", "File not found: location.txt", "File not found: location.txt\n"},
      {"line breaks become blanks", "Bad picture: a\r\nb\nc", "Bad picture: a  b c\n"},
      {"a file name with ESC and BEL", "File not found: \x1B[31mred\x07.txt",
       "File not found: \\x1B[31mred\\x07.txt\n"},
      {"letters pass whole", "Type mismatch: \"Caf\xC3\xA9\"", "Type mismatch: \"Caf\xC3\xA9\"\n"},
      {"a line longer than one write's buffer comes whole", "Overflow: " + longDetail,
       "Overflow: " + longDetail + "\n"},
      {"escapes at a buffer boundary", std::string(8190, 'e') + "\x1B\x1B\x1B",
       std::string(8190, 'e') + "\\x1B\\x1B\\x1B\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReportLineOf(c.text), c.written);
  }
}

}  // namespace
}  // namespace tolvarn
