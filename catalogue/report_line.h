#pragma once

#include <string_view>

namespace tolvarn {

// Writes a failure report to standard error as one line: line breaks become blanks, control
// characters are escaped as \xNN, and a line end follows. One write for any line that fits
// a few kilobytes, longer lines in pieces of that size. Allocates nothing, so that it works
// when memory has run out.
void WriteReportLine(std::string_view text) noexcept;

}  // namespace tolvarn
