/*
 * Turns a BMP file into a QImage without a second copy of the pixels: the header is read and
 * checked first, its width and height size a PixelBuffer, the rows are decoded into that buffer,
 * and the QImage is then wrapped around the same memory. Ownership moves from a unique_ptr in Load
 * to the image, whose cleanup function recycles the buffer for a later picture. Failed allocations
 * leave as a FatalError of kind OutOfMemory that names the file.
 */
#include "platform/bmp/bmp_loader.h"

#include <memory>
#include <new>

#include "catalogue/fatal_error.h"
#include "platform/bmp/bmp_decoder.h"
#include "platform/bmp/byte_source.h"
#include "platform/bmp/pixel_buffer.h"

namespace tolvarn::bmp {
namespace {

std::string DisplayName(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The image's cleanup: its buffer goes to the next picture.
void ReleasePixels(void* buffer) {
  // Takes back the ownership that Load gave up, so the PixelBuffer object is deleted here while
  // its memory moves on to Recycle.
  const std::unique_ptr<PixelBuffer> released(static_cast<PixelBuffer*>(buffer));
  PixelBuffer::Recycle(std::move(*released));
}

QImage Load(const std::filesystem::path& path, const std::string& name) {
  const FileSource file(path, name);
  const BmpDecoder decoder(file, name);
  const int width = decoder.width();
  const int height = decoder.height();
  const std::size_t bytes = std::size_t{4} * width * height;
  auto buffer = std::make_unique<PixelBuffer>(PixelBuffer::Reuse(bytes));
  if (buffer->empty()) {
    throw FatalError(ErrorKind::OutOfMemory, name + ": " + std::to_string(bytes) +
                                                 " bytes for its " + std::to_string(width) + " x " +
                                                 std::to_string(height) + " pixels cannot be had");
  }
  decoder.Decode(buffer->data(), static_cast<std::size_t>(width));
  auto* data = reinterpret_cast<uchar*>(buffer->data());
  QImage image(data, width, height, qsizetype{4} * width, QImage::Format_RGB32, &ReleasePixels,
               buffer.get());
  // The unique_ptr still owns the buffer until release() below, so this throw frees it.
  if (image.isNull()) {
    throw FatalError(ErrorKind::OutOfMemory, name + ": the picture's " + std::to_string(width) +
                                                 " x " + std::to_string(height) +
                                                 " pixels cannot be held");
  }
  // The image owns the buffer from here on and releases it with its last copy.
  buffer.release();
  return image;
}

}  // namespace

QImage LoadPicture(const std::filesystem::path& path) {
  const std::string name = DisplayName(path);
  try {
    return Load(path, name);
  } catch (const std::bad_alloc&) {
    // The smaller allocations: run-length data, read whole, and the threads' bands.
    throw FatalError(ErrorKind::OutOfMemory, name + ": the memory to decode it cannot be had");
  }
}

}  // namespace tolvarn::bmp
