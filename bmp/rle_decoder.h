#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bmp/bmp_format.h"
#include "bmp/byte_source.h"
#include "bmp/vector_level.h"

namespace tolvarn::bmp {

// Decodes run-length data, 8 or 4 bits a pixel. The data is read in pieces, so that memory
// does not grow with what a file declares. With more than one thread, a first pass over the
// codes finds where each thread's share of the picture starts; the threads then write their
// shares side by side.
class RleDecoder {
 public:
  // `source`, `format` and `name` must outlive the decoder.
  RleDecoder(const ByteSource& source, const BmpFormat& format, const std::string& name)
      : source_(source), format_(format), name_(name) {}

  // Writes every pixel of the picture, rows from the top, `stride` pixels apart, with vector
  // instructions up to `level`. Throws BadPicture for bad run-length data, the first fault
  // in file order.
  void decode(std::uint32_t* pixels, std::size_t stride, unsigned threads, std::size_t pieceBytes,
              VectorLevel level) const;

 private:
  const ByteSource& source_;
  const BmpFormat& format_;
  const std::string& name_;
};

}  // namespace tolvarn::bmp
