// Picture's own members for a backend that holds a picture as the codec decoded it
// (picture_pixels.h): that backend decodes every picture whole.

#include "platform/internal/picture_pixels.h"

#include <memory>
#include <string>

#include "bmp/bmp_file.h"
#include "platform/picture.h"

namespace tolvarn::platform {

Picture Picture::decode(const std::string& fileName) {
  Picture result;
  result.native_ = std::make_shared<const Native>(bmp::DecodeBmpFile(fileName));
  return result;
}

Picture Picture::decodeWhole(const std::string& fileName) { return decode(fileName); }

bool Picture::isNull() const { return native_ == nullptr; }
int Picture::width() const { return isNull() ? 0 : native_->width; }
int Picture::height() const { return isNull() ? 0 : native_->height; }

}  // namespace tolvarn::platform
