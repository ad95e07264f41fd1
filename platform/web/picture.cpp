/*
 * Holds a decoded bitmap through a shared pointer, so copying a Picture shares the pixels instead
 * of duplicating them, and the last holder frees them. A picture made without decoding is null and
 * measures 0 by 0.
 */
#include "platform/picture.h"

#include <memory>
#include <string>
#include <utility>

#include "bmp/bmp_file.h"
#include "platform/internal/picture_pixels.h"

namespace tolvarn::platform {

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;
// Moving hands over the shared pointer and leaves the source null.
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

Picture Picture::decode(const std::string& fileName) {
  Picture result;
  result.native_ = std::make_shared<const Native>(bmp::DecodeBmpFile(fileName));
  return result;
}

// This backend decodes every picture whole.
Picture Picture::decodeWhole(const std::string& fileName) { return decode(fileName); }

bool Picture::isNull() const { return native_ == nullptr; }
int Picture::width() const { return isNull() ? 0 : native_->width; }
int Picture::height() const { return isNull() ? 0 : native_->height; }

}  // namespace tolvarn::platform
