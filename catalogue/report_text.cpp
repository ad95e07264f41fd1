/*
 * Turns arbitrary bytes into text fit for a report, one piece at a time. NextReportPiece decides
 * whether a character is copied or escaped, and the other functions step through the text by the
 * consumed count it returns. That count is at least 1, so their loops end on malformed input too.
 */
#include "catalogue/report_text.h"

#include <cstdint>

#include "catalogue/text_encoding.h"

namespace tolvarn {

namespace {

// The length of the well-formed UTF-8 character at `at`, or 0 when none begins there.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  // These bounds apply to the second byte alone, which is where overlong forms, surrogates and
  // values above U+10FFFF show; later bytes need only be continuation bytes.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The size test comes first, so a character cut off by the end of the text gives 0 without a
  // read past it.
  if (at + length > text.size() || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) {
      return 0;
    }
  }
  return length;
}

ReportPiece Escaped(unsigned code, std::size_t consumed) {
  constexpr char kHex[] = "0123456789ABCDEF";
  return {{'\\', 'x', kHex[(code >> 4) & 0xF], kHex[code & 0xF]}, 4, consumed};
}

void AppendShortened(std::string& out, std::string_view text) {
  std::size_t at = 0;
  // The limit counts pieces, not output bytes: an escape such as \x1B counts once and is not
  // split. A text of exactly kReportValueLength pieces gets no dots.
  for (std::size_t shown = 0; at < text.size() && shown < kReportValueLength; ++shown) {
    const ReportPiece piece = NextReportPiece(text, at);
    out.append(piece.bytes, piece.size);
    at += piece.consumed;
  }
  if (at < text.size()) {
    out += "...";
  }
}

}  // namespace

// `at` must be below text.size(), since the first byte is read unchecked.
ReportPiece NextReportPiece(std::string_view text, std::size_t at) noexcept {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  const std::size_t length = Utf8Length(text, at);
  if (length == 0) {
    // One byte is consumed, so the next is judged afresh: E2 82 41 comes out as \xE2, \x82 and A.
    return Escaped(lead, 1);
  }
  if (lead < 0x20 || lead == 0x7F) {
    return Escaped(lead, 1);
  }
  // After C2 the second byte equals the code point, so C2 85 becomes \x85 with both bytes
  // consumed, while C2 A0 is copied.
  if (length == 2 && lead == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) < 0xA0) {
    return Escaped(static_cast<std::uint8_t>(text[at + 1]), 2);  // U+0080 to U+009F
  }
  ReportPiece piece{{}, length, length};
  for (std::size_t i = 0; i < length; ++i) {
    piece.bytes[i] = text[at + i];
  }
  return piece;
}

std::string EscapedText(std::string_view text) {
  std::string out;
  // A lower bound: no piece is shorter than the bytes it consumes, and escapes make the result
  // longer.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const ReportPiece piece = NextReportPiece(text, at);
    out.append(piece.bytes, piece.size);
    at += piece.consumed;
  }
  return out;
}

std::string ReportValue(std::string_view text) {
  std::string out;
  AppendShortened(out, text);
  return out;
}

std::string QuotedValue(std::string_view text) {
  std::string out = "\"";
  AppendShortened(out, text);
  out += '"';
  return out;
}

}  // namespace tolvarn
