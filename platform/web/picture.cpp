#include "platform/picture.h"

#include <memory>
#include <new>
#include <string>

#include "catalogue/fatal_error.h"
#include "platform/bmp/bmp_decoder.h"
#include "platform/bmp/byte_source.h"
#include "platform/bmp/pixel_buffer.h"
#include "platform/web/picture_pixels.h"

namespace tolvarn::platform {

namespace {

std::shared_ptr<const Picture::Native> DecodeFile(const std::string& name) {
  const bmp::FileSource file(name, name);
  const bmp::BmpDecoder decoder(file, name);
  auto native = std::make_shared<Picture::Native>();
  native->width = decoder.width();
  native->height = decoder.height();
  const std::size_t bytes = std::size_t{4} * static_cast<std::size_t>(native->width) *
                            static_cast<std::size_t>(native->height);
  native->pixels = bmp::PixelBuffer::Reuse(bytes);
  if (native->pixels.empty()) {
    throw FatalError(ErrorKind::OutOfMemory, name + ": " + std::to_string(bytes) +
                                                 " bytes for its " + std::to_string(native->width) +
                                                 " x " + std::to_string(native->height) +
                                                 " pixels cannot be had");
  }
  decoder.Decode(native->pixels.data(), static_cast<std::size_t>(native->width));
  return native;
}

}  // namespace

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

Picture Picture::Decode(const std::string& fileName) {
  Picture result;
  try {
    result.native_ = DecodeFile(fileName);
  } catch (const std::bad_alloc&) {
    throw FatalError(ErrorKind::OutOfMemory, fileName + ": the memory to decode it cannot be had");
  }
  return result;
}

bool Picture::isNull() const { return native_ == nullptr; }
int Picture::width() const { return isNull() ? 0 : native_->width; }
int Picture::height() const { return isNull() ? 0 : native_->height; }

}  // namespace tolvarn::platform
