#include "platform/qt/image_file.h"

#include <memory>
#include <new>
#include <utility>

#include "bmp/bmp_file.h"
#include "bmp/pixel_buffer.h"
#include "catalogue/fatal_error.h"

namespace tolvarn::platform::qt {
namespace {

// The image's cleanup: its buffer goes to the next picture.
void ReleasePixels(void* buffer) {
  const std::unique_ptr<bmp::PixelBuffer> released(static_cast<bmp::PixelBuffer*>(buffer));
  bmp::PixelBuffer::Recycle(std::move(*released));
}

[[noreturn]] void ThrowCannotHold(const std::string& fileName, const bmp::DecodedPicture& picture) {
  throw FatalError(ErrorKind::OutOfMemory,
                   fileName + ": the picture's " + std::to_string(picture.width) + " x " +
                       std::to_string(picture.height) + " pixels cannot be held");
}

}  // namespace

QImage ReadImage(const std::string& fileName) {
  bmp::DecodedPicture picture = bmp::DecodeBmpFile(fileName);
  try {
    auto buffer = std::make_unique<bmp::PixelBuffer>(std::move(picture.pixels));
    auto* data = reinterpret_cast<uchar*>(buffer->data());
    QImage image(data, picture.width, picture.height, qsizetype{4} * picture.width,
                 QImage::Format_RGB32, &ReleasePixels, buffer.get());
    if (image.isNull()) {
      ThrowCannotHold(fileName, picture);
    }
    // The image owns the buffer from here on and releases it with its last copy.
    buffer.release();
    return image;
  } catch (const std::bad_alloc&) {
    ThrowCannotHold(fileName, picture);
  }
}

}  // namespace tolvarn::platform::qt
