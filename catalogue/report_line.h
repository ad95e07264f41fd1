#pragma once

#include <string_view>

namespace tolvarn {

// Writes a failure report to standard error as one line: line breaks become blanks, control
// characters are escaped as \xNN, and a line end follows. One write for any line that fits
// a few kilobytes, longer lines in pieces of that size. Allocates nothing, so that it works
// when memory has run out.
void WriteReportLine(std::string_view text) noexcept;

// Where a report line goes instead: called with each piece of the line in turn, each of
// whole characters, the last one ending with the line end.
using ReportLineSink = void (*)(std::string_view piece, void* context) noexcept;
// The same line, handed to `sink` in pieces of a few kilobytes at most.
void WriteReportLine(std::string_view text, ReportLineSink sink, void* context) noexcept;

}  // namespace tolvarn
