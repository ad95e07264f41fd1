#pragma once

#include <string>

#include "bmp/pixel_buffer.h"

namespace tolvarn::bmp {

// A decoded picture file: rows from the top, `width` pixels each, every pixel 0xFFRRGGBB.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  PixelBuffer pixels;
};

// Reads and decodes the BMP file `fileName` (UTF-8), into the memory of the last picture
// recycled where it is large enough (see PixelBuffer::Reuse). Throws FatalError:
// FileNotFound, CannotOpenFile (with the system's reason), BadPicture (with the reason) or
// OutOfMemory, each naming the file as `fileName` gives it.
DecodedPicture DecodeBmpFile(const std::string& fileName);

}  // namespace tolvarn::bmp
