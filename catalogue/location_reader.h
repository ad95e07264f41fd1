#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tolvarn {

class InputFile;

// The bytes of a location file, one at a time, from memory or from an open file read in
// chunks, so that nothing after the end marker is ever read. Counts lines as it goes: CR LF,
// a lone LF and a lone CR each end one line.
class LocationReader {
 public:
  static constexpr int kEnd = -1;

  LocationReader(std::string_view bytes, std::string_view fileName);
  // The size of each read of a file.
  static constexpr std::size_t kPieceBytes = 64 * 1024;

  // Reads `file`, which outlives the reader, pieceBytes (at least 1) at a time.
  LocationReader(const InputFile& file, std::string_view fileName,
                 std::size_t pieceBytes = kPieceBytes);
  ~LocationReader();

  // The byte here, or kEnd at the end of the file.
  int peek() {
    if (next_ == end_ && !refill()) {
      return kEnd;
    }
    return static_cast<unsigned char>(*next_);
  }

  void advance() { ++next_; }

  // The bytes read ahead from here on, at least one unless at the end of the file; for
  // loops that take a run of bytes at once. skip(n) then passes n of them.
  std::string_view buffered() {
    if (next_ == end_) {
      refill();
    }
    return {next_, static_cast<std::size_t>(end_ - next_)};
  }
  void skip(std::size_t n) { next_ += n; }

  bool atEnd() { return peek() == kEnd; }

  // Consumes a line end if one stands here; true if it did.
  bool takeLineEnd();

  // The 1-based line the reader stands on. 64 bits: a file can hold more than 2^31 line ends.
  std::int64_t line() const { return line_; }
  std::string_view fileName() const { return fileName_; }

 private:
  bool refill();

  const char* next_ = nullptr;
  const char* end_ = nullptr;
  const InputFile* file_ = nullptr;
  std::uint64_t offset_ = 0;
  std::size_t pieceBytes_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::string_view fileName_;
  std::int64_t line_ = 1;
};

}  // namespace tolvarn
