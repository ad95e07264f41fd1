/*
 * Serves bytes through a window from next_ to end_, which is the caller's whole memory or one
 * piece of a file. The window is refilled once it is used up and another byte is asked for. Lines
 * are counted in takeLineEnd alone, so stepping over a line end with advance or skip leaves the
 * count behind.
 */
#include "catalogue/location_reader.h"

#include <span>
#include <system_error>

#include "catalogue/fatal_error.h"
#include "catalogue/input_file.h"

namespace tolvarn {

LocationReader::LocationReader(std::string_view bytes, std::string_view fileName)
    : next_(bytes.data()), end_(bytes.data() + bytes.size()), fileName_(fileName) {}

LocationReader::LocationReader(const InputFile& file, std::string_view fileName,
                               std::size_t pieceBytes)
    : file_(&file), pieceBytes_(pieceBytes), fileName_(fileName) {}

LocationReader::~LocationReader() = default;

bool LocationReader::takeLineEnd() {
  const int c = peek();
  if (c == '\n') {
    advance();
  } else if (c == '\r') {
    advance();
    // This peek may refill, so a CR LF split between two pieces still counts as one line end.
    if (peek() == '\n') {
      advance();
    }
  } else {
    return false;
  }
  ++line_;
  return true;
}

bool LocationReader::refill() {
  if (file_ == nullptr) {
    return false;
  }
  if (!buffer_) {
    buffer_ = std::make_unique<char[]>(pieceBytes_);
  }
  std::error_code error;
  const std::size_t got = file_->readUpTo(
      offset_, std::span(reinterpret_cast<std::uint8_t*>(buffer_.get()), pieceBytes_), error);
  if (got == 0) {
    if (error) {
      throw FatalError(ErrorKind::CannotOpenFile,
                       std::string(fileName_) + ": reading failed after line " +
                           std::to_string(line_) + " (" + error.message() + ")");
    }
    // Makes the end final: later calls return false above without another read.
    file_ = nullptr;
    return false;
  }
  offset_ += got;
  next_ = buffer_.get();
  end_ = next_ + got;
  return true;
}

}  // namespace tolvarn
