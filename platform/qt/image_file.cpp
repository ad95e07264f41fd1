/*
 * Turns BMP files into QImages that use the decoder's pixel buffer as their own memory. Both
 * readers pass that buffer to ImageHolding, which ties its release to the image's last copy. In
 * the staged case the image exists before all its rows do, so a deep copy taken early would lack
 * the rows still to come.
 */
#include "platform/qt/image_file.h"

#include <memory>
#include <new>
#include <utility>

#include "bmp/bmp_file.h"
#include "bmp/pixel_buffer.h"
#include "catalogue/fatal_error.h"
#include "platform/internal/staged_rows.h"

namespace tolvarn::platform::qt {
namespace {

// The image's cleanup: its buffer goes to the next picture.
void ReleasePixels(void* buffer) {
  // Moving the pixels out leaves the small heap object, which the unique_ptr deletes.
  const std::unique_ptr<bmp::PixelBuffer> released(static_cast<bmp::PixelBuffer*>(buffer));
  bmp::PixelBuffer::recycle(std::move(*released));
}

[[noreturn]] void ThrowCannotHold(const std::string& fileName, int width, int height) {
  throw FatalError(ErrorKind::OutOfMemory, fileName + ": the picture's " + std::to_string(width) +
                                               " x " + std::to_string(height) +
                                               " pixels cannot be held");
}

// An image that owns `pixels` from here on and releases them with its last copy.
QImage ImageHolding(bmp::PixelBuffer pixels, int width, int height, const std::string& fileName) {
  try {
    auto buffer = std::make_unique<bmp::PixelBuffer>(std::move(pixels));
    auto* data = reinterpret_cast<uchar*>(buffer->data());
    QImage image(data, width, height, qsizetype{4} * width, QImage::Format_RGB32, &ReleasePixels,
                 buffer.get());
    // A null image has not taken the buffer, so the unique_ptr still frees it when this throws.
    if (image.isNull()) {
      ThrowCannotHold(fileName, width, height);
    }
    // Given up only now that the image owns the buffer; earlier a failure would leak it, and
    // without this it would be freed twice.
    buffer.release();
    return image;
  } catch (const std::bad_alloc&) {
    ThrowCannotHold(fileName, width, height);
  }
}

}  // namespace

QImage ReadImage(const std::string& fileName) {
  bmp::DecodedPicture picture = bmp::DecodeBmpFile(fileName);
  return ImageHolding(std::move(picture.pixels), picture.width, picture.height, fileName);
}

StagedImage ReadImageInStages(const std::string& fileName) {
  StagedImage staged;
  staged.rest = OpenInStages(fileName);
  bmp::StagedPicture& rest = *staged.rest;
  staged.image = ImageHolding(rest.takeBuffer(), rest.width(), rest.height(), fileName);
  // A null `rest` tells the caller that no rows are waiting.
  if (rest.complete()) {
    staged.rest.reset();
  }
  return staged;
}

}  // namespace tolvarn::platform::qt
