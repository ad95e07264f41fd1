/*
 * Keeps a decoded picture as a shared, constant Native: the image and the rows still to be decoded
 * into it. Pixels are reached through RowsOf, which has the needed rows decoded before it hands
 * out the image.
 */
#include "platform/picture.h"

#include <QImage>
#include <memory>
#include <string>
#include <utility>

#include "platform/internal/staged_rows.h"
#include "platform/qt/image_file.h"
#include "platform/qt/qt_access.h"

namespace tolvarn::platform {

struct Picture::Native {
  QImage image;
  // The rows not decoded yet, written into the image's memory. Declared after the image,
  // so that it goes before the memory it writes.
  StagedRows rest;
};

Picture Picture::decode(const std::string& fileName) {
  qt::StagedImage staged = qt::ReadImageInStages(fileName);
  Picture result;
  auto native = std::make_shared<const Native>(
      Native{std::move(staged.image), StagedRows(std::move(staged.rest))});
  if (native->rest.wait()) {
    // This pointer leads to `rest` but shares ownership of the whole Native, so holding it also
    // keeps alive the image memory that the rows are written to.
    AwaitRows(std::shared_ptr<const StagedRows>(native, &native->rest));
  }
  result.native_ = std::move(native);
  return result;
}

Picture Picture::decodeWhole(const std::string& fileName) {
  Picture result;
  result.native_ = std::make_shared<const Native>(Native{qt::ReadImage(fileName), StagedRows()});
  return result;
}

bool Picture::isNull() const { return native_ == nullptr || native_->image.isNull(); }
int Picture::width() const { return isNull() ? 0 : native_->image.width(); }
int Picture::height() const { return isNull() ? 0 : native_->image.height(); }

namespace qt {

// The range may reach past the picture's edges: drawn at y 0, the picture box asks from row -1.
const QImage* RowsOf(const Picture& picture, int top, int bottom) {
  if (picture.isNull()) {
    return nullptr;
  }
  const Picture::Native& native = *picture.native();
  native.rest.need(top, bottom);
  return &native.image;
}

const QImage* ImageOf(const Picture& picture) { return RowsOf(picture, 0, picture.height()); }

}  // namespace qt

}  // namespace tolvarn::platform
