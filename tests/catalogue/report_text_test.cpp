// What reports show of values from files: shortened, with every control character escaped.

#include "catalogue/report_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/fatal_error.h"
#include "catalogue/location_loader.h"

namespace tolvarn {
namespace {

using namespace std::string_literals;

// The expected text includes the surrounding quotation marks.
struct QuoteCase {
  const char* what;
  std::string value;
  std::string quoted;
};

TEST(ReportText, QuotedValuesAreShortenedAndEscaped) {
  // The limit is 40 characters of the value; the quotation marks and the dots come on top of it.
  // With 41 characters the last one is dropped and the dots stand before the closing mark.
  const std::string forty(40, 'x');
  // The s suffix keeps the NUL and what follows it, where a plain literal would end at the NUL.
  // Some literals are split because a hex escape takes in all hex digits after it: "\x9B1" would
  // be read as one escape.
  const std::vector<QuoteCase> cases = {
      {"plain", "Castle", "\"Castle\""},
      {"exactly 40 characters", forty, "\"" + forty + "\""},
      {"41 characters", forty + "y", "\"" + forty + "...\""},
      {"NUL, ESC, BEL and DEL", "a\0b\x1B[2Jc\x07\x7F"s, "\"a\\x00b\\x1B[2Jc\\x07\\x7F\""},
      {"tab and line ends", "\t\r\n", "\"\\x09\\x0D\\x0A\""},
      {"C1 control characters in UTF-8",
       "\xC2\x9B"
       "1m\xC2\x85",
       "\"\\x9B1m\\x85\""},
      {"bytes that begin no UTF-8 character", "\xFF\xC3(\xE2\x82", "\"\\xFF\\xC3(\\xE2\\x82\""},
      {"letters pass whole", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x97\xBA",
       "\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x97\xBA\""},
      {"40 two-byte letters then more: the cut falls between letters",
       [] {
         std::string s;
         // 41 letters make 82 bytes, and 40 letters or 80 bytes are to be kept. A limit counted in
         // bytes would stop after 20 letters.
         for (int i = 0; i < 41; ++i) s += "\xC3\xA9";
         return s;
       }(),
       [] {
         std::string s = "\"";
         for (int i = 0; i < 40; ++i) s += "\xC3\xA9";
         return s + "...\"";
       }()},
      {"an escape counts as one character",
       std::string(39, 'x') + "\x1B"
                              "z",
       "\"" + std::string(39, 'x') + "\\x1B...\""},
  };
  // In the last case 39 letters and one ESC already make 40 characters, so the z is cut, although
  // the escape itself takes four characters in the output.
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QuotedValue(c.value), c.quoted);
  }
}

struct LoaderReportCase {
  const char* what;
  std::string bytes;
  std::string report;
};

// Turns the outcome of a load into text that can be compared. A load that succeeds gives
// "(loaded)", which equals none of the expected reports; an exception of another type passes
// through and fails the test.
std::string FailureOf(const std::string& bytes) {
  LocationTable table;
  try {
    LoadLocationsFromBytes(table, bytes, "location.txt");
  } catch (const FatalError& error) {
    return error.what();
  }
  return "(loaded)";
}

TEST(ReportText, LoaderReportsShowFieldsShortenedAndEscaped) {
  const std::string tenMegabytes(10'000'000, '7');
  const std::string forty(40, '7');
  // In "1\0002" the octal escape ends after three digits, so the field is 1, NUL, 2. A field that
  // is no number is shown in quotation marks, a number out of range without them. With 100 zeros
  // before 40000 the report shows 40 zeros only, yet the range check must still see 40000.
  const std::vector<LoaderReportCase> cases = {
      {"NUL in a field", "0,1\0002,3,4,5\r\nA\r\n"s,
       "Type mismatch: location.txt, line 1, field x1: \"1\\x002\" is not a whole decimal number"},
      {"ESC and BEL in a field", "0,\x1B]0;owned\x07,3,4,5\r\nA\r\n",
       "Type mismatch: location.txt, line 1, field x1: \"\\x1B]0;owned\\x07\" is not a whole "
       "decimal number"},
      {"10 MB digit coordinate", "0," + tenMegabytes + ",3,4,5\r\nA\r\n",
       "Overflow: location.txt, line 1, field x1: " + forty + "... is outside -32768 to 32767"},
      {"10 MB digit level", tenMegabytes + ",1,2,3,4\r\nA\r\n",
       "Index out of range: location.txt, line 1, field level: " + forty + "... is outside 0 to 5"},
      {"10 MB digits then a letter", "0," + tenMegabytes + "x,3,4,5\r\nA\r\n",
       "Type mismatch: location.txt, line 1, field x1: \"" + forty +
           "...\" is not a whole decimal number"},
      {"a letter stops the field before the rest of a long line",
       "0,1x" + std::string(10'000'000, 'y') + "\r\n",
       "Type mismatch: location.txt, line 1, field x1: \"1x" + std::string(38, 'y') +
           "...\" is not a whole decimal number"},
      {"blanks after the digits, then more digits", "0,1  2,3,4,5\r\nA\r\n",
       "Type mismatch: location.txt, line 1, field x1: \"1  2\" is not a whole decimal number"},
      {"leading zeros beyond the kept digits still read as the number",
       "0," + std::string(100, '0') + "40000,3,4,5\r\nA\r\n",
       "Overflow: location.txt, line 1, field x1: " + std::string(40, '0') +
           "... is outside -32768 to 32767"},
  };
  for (const LoaderReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FailureOf(c.bytes), c.report);
  }
  LocationTable table;
  // The 7 stands after 10,000 zeros, far beyond the 40 characters a report shows, and must still
  // be read as the value. The list has no -1 line and is expected to load without an exception.
  LoadLocationsFromBytes(table, "0," + std::string(10'000, '0') + "7,1,2,3\r\nZeros\r\n",
                         "location.txt");
  EXPECT_EQ(table.locRect(0, 0).x1, 7);
}

}  // namespace
}  // namespace tolvarn
