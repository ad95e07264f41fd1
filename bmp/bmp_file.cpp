#include "bmp/bmp_file.h"

#include <new>

#include "bmp/bmp_decoder.h"
#include "bmp/byte_source.h"
#include "catalogue/fatal_error.h"
#include "catalogue/utf8_path.h"

namespace tolvarn::bmp {
namespace {

DecodedPicture Decode(const std::string& fileName) {
  const FileSource file(PathFromUtf8(fileName), fileName);
  const BmpDecoder decoder(file, fileName);
  DecodedPicture picture;
  picture.width = decoder.width();
  picture.height = decoder.height();
  const std::size_t bytes = std::size_t{4} * static_cast<std::size_t>(picture.width) *
                            static_cast<std::size_t>(picture.height);
  picture.pixels = PixelBuffer::Reuse(bytes);
  if (picture.pixels.empty()) {
    throw FatalError(ErrorKind::OutOfMemory, fileName + ": " + std::to_string(bytes) +
                                                 " bytes for its " + std::to_string(picture.width) +
                                                 " x " + std::to_string(picture.height) +
                                                 " pixels cannot be had");
  }
  decoder.Decode(picture.pixels.data(), static_cast<std::size_t>(picture.width));
  return picture;
}

}  // namespace

DecodedPicture DecodeBmpFile(const std::string& fileName) {
  try {
    return Decode(fileName);
  } catch (const std::bad_alloc&) {
    // The smaller allocations: run-length data, read whole, and the threads' bands.
    throw FatalError(ErrorKind::OutOfMemory, fileName + ": the memory to decode it cannot be had");
  }
}

}  // namespace tolvarn::bmp
