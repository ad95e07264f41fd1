#include "tools/locations/encoding_sniffer.h"

namespace tolvarn::tools {

void EncodingSniffer::feed(std::string_view bytes) {
  for (const char c : bytes) {
    take(static_cast<std::uint8_t>(c));
  }
}

void EncodingSniffer::take(std::uint8_t byte) {
  static constexpr std::uint8_t kMark[] = {0xEF, 0xBB, 0xBF};
  if (seen_ < 3) {
    byteOrderMark_ = (seen_ == 0 || byteOrderMark_) && byte == kMark[seen_];
  }
  ++seen_;
  // CR LF, a lone LF and a lone CR each end a line, as the loader counts them; after a CR
  // the next byte tells which.
  if (byte == '\n' || afterCr_) {
    ++line_;
  }
  afterCr_ = byte == '\r';
  if (pending_ > 0) {
    if (byte < low_ || byte > high_) {
      invalid_ = true;
      pending_ = 0;
    } else {
      low_ = 0x80;
      high_ = 0xBF;
      if (--pending_ == 0) {
        ++multiByte_;
      }
      return;
    }
  }
  if (byte < 0x80) {
    return;
  }
  if (firstNonAsciiLine_ == 0) {
    firstNonAsciiLine_ = line_;
  }
  // The lead bytes of well-formed UTF-8 and the range of the byte after each, so that
  // overlong forms, surrogates and code points above U+10FFFF count as forbidden.
  low_ = 0x80;
  high_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    pending_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    pending_ = 2;
    low_ = byte == 0xE0 ? 0xA0 : 0x80;
    high_ = byte == 0xED ? 0x9F : 0xBF;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    pending_ = 3;
    low_ = byte == 0xF0 ? 0x90 : 0x80;
    high_ = byte == 0xF4 ? 0x8F : 0xBF;
  } else {
    invalid_ = true;
  }
}

}  // namespace tolvarn::tools
