#include "bmp/bmp_file.h"

#include <new>

#include "bmp/staged_picture.h"
#include "catalogue/fatal_error.h"

namespace tolvarn::bmp {

DecodedPicture DecodeBmpFile(const std::string& fileName) {
  try {
    StagedPicture staged(fileName);
    staged.decodeRest();
    return DecodedPicture{staged.width(), staged.height(), staged.takeBuffer()};
  } catch (const std::bad_alloc&) {
    // The smaller allocations: run-length data, read whole, and the threads' bands.
    throw FatalError(ErrorKind::OutOfMemory, fileName + ": the memory to decode it cannot be had");
  }
}

}  // namespace tolvarn::bmp
