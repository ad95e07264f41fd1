#pragma once

#include <cstdint>
#include <string_view>

namespace tolvarn::tools {

// What the bytes of a location list say about how they were saved. The viewer reads names
// as Windows-1252, so a list saved as UTF-8 shows other letters than its author wrote.
// Fed the file in pieces of any size.
class EncodingSniffer {
 public:
  void feed(std::string_view bytes);

  // The file begins with the UTF-8 byte-order mark EF BB BF.
  bool startsWithByteOrderMark() const { return byteOrderMark_; }
  // At least one UTF-8 sequence of two or more bytes, and nothing that UTF-8 forbids.
  bool looksLikeUtf8() const { return multiByte_ > 0 && !invalid_ && pending_ == 0; }
  // The 1-based line of the first byte beyond ASCII; 0 if none.
  std::int64_t firstNonAsciiLine() const { return firstNonAsciiLine_; }

 private:
  void take(std::uint8_t byte);

  std::uint64_t seen_ = 0;
  bool byteOrderMark_ = false;
  bool invalid_ = false;
  std::uint64_t multiByte_ = 0;
  int pending_ = 0;                        // continuation bytes still due
  std::uint8_t low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
  std::int64_t line_ = 1;
  bool afterCr_ = false;
  std::int64_t firstNonAsciiLine_ = 0;
};

}  // namespace tolvarn::tools
