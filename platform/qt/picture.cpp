#include "platform/picture.h"

#include <QImage>
#include <filesystem>
#include <string>

#include "platform/bmp/bmp_loader.h"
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
  // File names are UTF-8 on every platform.
  const std::filesystem::path path(std::u8string(fileName.begin(), fileName.end()));
  Picture result;
  result.native_ = std::make_shared<const Native>(Native{tolvarn::bmp::LoadPicture(path)});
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
