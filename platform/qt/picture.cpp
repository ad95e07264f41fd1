#include "platform/picture.h"

#include <QImage>
#include <string>

#include "platform/qt/image_file.h"
#include "platform/qt/qt_access.h"

namespace tolvarn::platform {

struct Picture::Native {
  QImage image;
};

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

Picture Picture::Decode(const std::string& fileName) {
  Picture result;
  result.native_ = std::make_shared<const Native>(Native{qt::ReadImage(fileName)});
  return result;
}

bool Picture::isNull() const { return native_ == nullptr || native_->image.isNull(); }
int Picture::width() const { return isNull() ? 0 : native_->image.width(); }
int Picture::height() const { return isNull() ? 0 : native_->image.height(); }

namespace qt {

const QImage* ImageOf(const Picture& picture) {
  return picture.isNull() ? nullptr : &picture.native()->image;
}

}  // namespace qt

}  // namespace tolvarn::platform
