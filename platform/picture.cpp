/*
 * Loads a BMP file into a QImage that copies of the picture share read-only, and reports zero
 * sizes and a null image for a picture without pixels.
 */
#include "platform/picture.h"

#include <QImage>
#include <filesystem>
#include <string>

#include "platform/bmp/bmp_loader.h"

namespace tolvarn::platform {

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

Picture Picture::Load(const std::string& fileName) {
  // File names are UTF-8 on every platform.
  const std::filesystem::path path(std::u8string(fileName.begin(), fileName.end()));
  Picture result;
  result.image_ = std::make_shared<const QImage>(tolvarn::bmp::LoadPicture(path));
  return result;
}

// A default-constructed or moved-from picture has no image object at all, so the accessors below
// make this test before they dereference image_.
bool Picture::isNull() const { return image_ == nullptr || image_->isNull(); }
int Picture::width() const { return isNull() ? 0 : image_->width(); }
int Picture::height() const { return isNull() ? 0 : image_->height(); }
const QImage* Picture::image() const { return isNull() ? nullptr : image_.get(); }

}  // namespace tolvarn::platform
