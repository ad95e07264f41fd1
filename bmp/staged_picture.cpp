/*
 * Tracks the decoded rows as one contiguous band that grows at most twice: the first request sets
 * it, and the next one reaching outside it fills all that remains. The constructor relies on the
 * opened decoder for the dimensions that size the buffer.
 */
#include "bmp/staged_picture.h"

#include <algorithm>

#include "catalogue/fatal_error.h"
#include "catalogue/utf8_path.h"

namespace tolvarn::bmp {

StagedPicture::StagedPicture(const std::string& fileName)
    : name_(fileName), file_(PathFromUtf8(fileName), fileName), decoder_(file_, fileName) {
  const std::size_t bytes =
      std::size_t{4} * static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
  buffer_ = PixelBuffer::reuse(bytes);
  if (buffer_.empty()) {
    throw FatalError(ErrorKind::OutOfMemory, name_ + ": " + std::to_string(bytes) +
                                                 " bytes for its " + std::to_string(width()) +
                                                 " x " + std::to_string(height()) +
                                                 " pixels cannot be had");
  }
  // Kept apart from buffer_, because takeBuffer() hands that away while later decodes still write
  // through this pointer.
  pixels_ = buffer_.data();
  if (!decoder_.rowsCannotFail()) {
    decoder_.decode(pixels_, static_cast<std::size_t>(width()));
    decodedBottom_ = height();
  }
}

bool StagedPicture::holds(int top, int bottom) const noexcept {
  top = std::clamp(top, 0, height());
  // Using the clamped top as the lower limit turns a reversed range into an empty one, which
  // counts as held.
  bottom = std::clamp(bottom, top, height());
  return top == bottom || (decodedTop_ <= top && bottom <= decodedBottom_);
}

void StagedPicture::decodeRows(int top, int bottom) {
  if (holds(top, bottom)) {
    return;
  }
  const auto stride = static_cast<std::size_t>(width());
  if (decodedTop_ == decodedBottom_) {
    top = std::clamp(top, 0, height());
    bottom = std::clamp(bottom, top, height());
    decoder_.decodeRows(top, bottom, pixels_, stride);
    decodedTop_ = top;
    decodedBottom_ = bottom;
    return;
  }
  // With rows 40 to 60 of 100 held, asking for 70 to 80 decodes 0 to 40 and 60 to 100, so the band
  // never has a gap.
  decoder_.decodeRows(0, decodedTop_, pixels_, stride);
  decoder_.decodeRows(decodedBottom_, height(), pixels_, stride);
  decodedTop_ = 0;
  decodedBottom_ = height();
}

}  // namespace tolvarn::bmp
