#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bmp/bmp_format.h"
#include "bmp/byte_source.h"
#include "bmp/row_converter.h"
#include "bmp/vector_level.h"

namespace tolvarn::bmp {

struct DecodeOptions {
  // Threads that convert rows; 0 lets the decoder choose from the cores and the size.
  unsigned threads = 0;
  // Bytes of file that one thread reads at a time; 0 lets the decoder choose.
  std::size_t bandBytes = 0;
  // The highest vector instructions the decoder may use, where the processor has them.
  // Every level decodes the same pixels; a lower one is for comparing them.
  VectorLevel vectors = VectorLevel::Avx2;
};

// A strict decoder of BMP files. The constructor reads and checks every header field, the
// palette and the size of the pixel data, so that nothing is allocated or written for a file
// that cannot be decoded whole. Decoding writes every pixel of the picture, opaque, as
// 0xFFRRGGBB (Qt's RGB32). Every rejection is a FatalError of kind BadPicture whose detail
// is "<name>: <reason>".
class BmpDecoder {
 public:
  // Reads from `source`, which must outlive the decoder.
  BmpDecoder(const ByteSource& source, std::string name);
  BmpDecoder(const BmpDecoder&) = delete;
  BmpDecoder& operator=(const BmpDecoder&) = delete;

  int width() const noexcept { return format_.width; }
  int height() const noexcept { return format_.height; }

  // Writes the picture into `pixels`, rows from the top, `stride` pixels apart (stride is at
  // least width()). Throws BadPicture for faults found only in the pixel data (a palette
  // index past the palette, bad run-length data), and passes on the source's read failures;
  // the buffer's contents are then undefined.
  void decode(std::uint32_t* pixels, std::size_t stride, const DecodeOptions& options = {}) const;

  // Whether every row decodes without a fault of the file's own, so that rows can be
  // decoded apart and later: false for run-length data and for a palette shorter than its
  // indexes reach, whose faults show only in the pixel data.
  bool rowsCannotFail() const noexcept;

  // Writes the picture's rows [top, bottom), counted from the top, into `pixels`, which is
  // laid out as Decode writes it. Only for a file whose rows cannot fail; passes on the
  // source's read failures.
  void decodeRows(int top, int bottom, std::uint32_t* pixels, std::size_t stride,
                  const DecodeOptions& options = {}) const;

 private:
  unsigned threadCount(const DecodeOptions& options, std::uint64_t rows) const;
  void decodeFileRows(std::uint64_t firstRow, std::uint64_t endRow, std::uint32_t* pixels,
                      std::size_t stride, const DecodeOptions& options) const;
  void decodeBand(std::uint64_t firstRow, std::uint64_t endRow, std::uint64_t rowsPerRead,
                  std::uint32_t* pixels, std::size_t stride, VectorLevel level) const;

  const ByteSource& source_;
  std::string name_;
  BmpFormat format_;
  RowConverter rows_;
};

}  // namespace tolvarn::bmp
