// Picture's own members for a backend that holds a picture as the codec decoded it
// (picture_pixels.h).

#include "platform/internal/picture_pixels.h"

#include <memory>
#include <string>

#include "bmp/bmp_file.h"
#include "platform/internal/staged_rows.h"
#include "platform/picture.h"

namespace tolvarn::platform {

Picture Picture::decode(const std::string& fileName) {
  auto native = std::make_shared<const Native>(OpenInStages(fileName));
  if (native->rest.wait()) {
    // This pointer aims at `rest` but shares ownership of the whole Native, so the pixel buffer
    // its rows are written into lives as long as the pointer is held.
    AwaitRows(std::shared_ptr<const StagedRows>(native, &native->rest));
  }
  Picture result;
  result.native_ = std::move(native);
  return result;
}

// Uses the Native constructor that leaves `rest` default-constructed, so no rows are awaited here.
Picture Picture::decodeWhole(const std::string& fileName) {
  Picture result;
  result.native_ = std::make_shared<const Native>(bmp::DecodeBmpFile(fileName));
  return result;
}

bool Picture::isNull() const { return native_ == nullptr; }
// A null picture has no `native_` to read, so it measures 0.
int Picture::width() const { return isNull() ? 0 : native_->width; }
int Picture::height() const { return isNull() ? 0 : native_->height; }

}  // namespace tolvarn::platform
