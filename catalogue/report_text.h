#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvarn {

// One character of a report as it is written out: a UTF-8 character as it stands, or, for a
// control character (C0, DEL, C1) or a byte that begins no UTF-8 character, its escape
// \xNN, so that no text in a report can reach a terminal as a control sequence.
struct ReportPiece {
  char bytes[4];
  std::size_t size;      // bytes of the piece, 1 to 4
  std::size_t consumed;  // bytes of the text it stands for, 1 to 4
};

// The piece for the text from `at` on; `at` lies inside the text.
ReportPiece NextReportPiece(std::string_view text, std::size_t at) noexcept;

// The whole text with every control character and stray byte escaped, as NextReportPiece
// gives them: text from a file or from input made safe for a terminal.
std::string EscapedText(std::string_view text);

// The most characters of a value that a report shows.
inline constexpr std::size_t kReportValueLength = 40;

// A value from a file (UTF-8) as a report shows it: its first 40 characters, then "..." if
// there were more, with control characters escaped.
std::string ReportValue(std::string_view text);
// The same between double quotes.
std::string QuotedValue(std::string_view text);

}  // namespace tolvarn
