#pragma once

#include <cstdint>
#include <string>

#include "bmp/bmp_decoder.h"
#include "bmp/byte_source.h"
#include "bmp/pixel_buffer.h"

namespace tolvarn::bmp {

// A BMP file decoded in stages, so that a view can show its part of a large picture before
// the rest is decoded. Every check of the file comes first: the constructor makes all those
// the decoder makes before the pixel data, and decodes a file whose rows can still fail
// (run-length data, a palette shorter than its indexes reach) whole, so that any fault of
// the file is reported before anything of it shows. Other files' rows are decoded when
// asked for. Not safe for use from several threads at once.
class StagedPicture {
 public:
  // Opens the file (UTF-8) and takes the picture's memory as DecodeBmpFile does. Throws
  // FatalError as DecodeBmpFile does.
  explicit StagedPicture(const std::string& fileName);
  StagedPicture(const StagedPicture&) = delete;
  StagedPicture& operator=(const StagedPicture&) = delete;

  int width() const noexcept { return decoder_.width(); }
  int height() const noexcept { return decoder_.height(); }
  // The picture's rows from the top, width() pixels each; only rows decoded hold pixels.
  std::uint32_t* pixels() const noexcept { return pixels_; }

  bool complete() const noexcept { return decodedTop_ == 0 && decodedBottom_ == height(); }
  // Whether every row in [top, bottom) (clamped to the picture) is decoded.
  bool holds(int top, int bottom) const noexcept;
  // Makes every row in [top, bottom) decoded: while nothing is, just those rows; otherwise
  // every row not decoded yet. Throws FatalError when reading the file fails.
  void decodeRows(int top, int bottom);
  void decodeRest() { decodeRows(0, height()); }

  // The picture's memory, taken over by the caller, who keeps it alive while this decodes
  // into it.
  PixelBuffer takeBuffer() noexcept { return std::move(buffer_); }

 private:
  std::string name_;
  FileSource file_;
  BmpDecoder decoder_;
  PixelBuffer buffer_;
  std::uint32_t* pixels_ = nullptr;
  // The decoded rows: [decodedTop_, decodedBottom_), empty while nothing is.
  int decodedTop_ = 0;
  int decodedBottom_ = 0;
};

}  // namespace tolvarn::bmp
