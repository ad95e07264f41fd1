#include "platform/picture.h"

#include <QImage>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/bmp/bmp_loader.h"
#include "platform/internal/picture_prefetch.h"
#include "platform/qt/qt_access.h"

namespace tolvarn::platform {

struct Picture::Native {
  QImage image;
};

namespace {

std::shared_ptr<const Picture::Native> Decode(const std::string& fileName) {
  // File names are UTF-8 on every platform.
  const std::filesystem::path path(std::u8string(fileName.begin(), fileName.end()));
  return std::make_shared<const Picture::Native>(Picture::Native{tolvarn::bmp::LoadPicture(path)});
}

}  // namespace

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

Picture Picture::Load(const std::string& fileName) {
  if (std::optional<Picture> taken = detail::TakePrefetchedPicture(fileName)) {
    return std::move(*taken);
  }
  Picture picture;
  picture.native_ = Decode(fileName);
  return picture;
}

void Picture::Prefetch(const std::string& fileName) {
  detail::StartPicturePrefetch(fileName, [](const std::string& name) {
    Picture picture;
    picture.native_ = Decode(name);
    return picture;
  });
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
