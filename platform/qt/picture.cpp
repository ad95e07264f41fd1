#include "platform/picture.h"

#include <QImage>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "bmp/staged_picture.h"
#include "platform/qt/image_file.h"
#include "platform/qt/qt_access.h"

namespace tolvarn::platform {

struct Picture::Native {
  QImage image;
  // The decoding of the rows not decoded yet, into the image's memory; null once there are
  // none. Declared after the image, so that it goes before the memory it writes.
  mutable std::unique_ptr<bmp::StagedPicture> rest;
};

namespace {

// The last picture decoded in stages, while rows of it wait: held weakly, so that the wait
// keeps no memory that releasing the picture would hand to the next one.
struct Waiting {
  std::mutex mutex;
  std::weak_ptr<const Picture::Native> picture;
};
Waiting& TheWaiting() {
  static Waiting waiting;
  return waiting;
}

void DecodeRest(const Picture::Native& native) {
  if (native.rest) {
    native.rest->decodeRest();
    native.rest.reset();
  }
}

}  // namespace

Picture Picture::decode(const std::string& fileName) {
  qt::StagedImage staged = qt::ReadImageInStages(fileName);
  Picture result;
  const bool waits = staged.rest != nullptr;
  result.native_ =
      std::make_shared<const Native>(Native{std::move(staged.image), std::move(staged.rest)});
  if (waits) {
    Waiting& waiting = TheWaiting();
    const std::lock_guard lock(waiting.mutex);
    waiting.picture = result.native_;
  }
  return result;
}

Picture Picture::decodeWhole(const std::string& fileName) {
  Picture result;
  result.native_ = std::make_shared<const Native>(Native{qt::ReadImage(fileName), nullptr});
  return result;
}

bool Picture::isNull() const { return native_ == nullptr || native_->image.isNull(); }
int Picture::width() const { return isNull() ? 0 : native_->image.width(); }
int Picture::height() const { return isNull() ? 0 : native_->image.height(); }

namespace qt {

const QImage* RowsOf(const Picture& picture, int top, int bottom) {
  if (picture.isNull()) {
    return nullptr;
  }
  const Picture::Native& native = *picture.native();
  if (native.rest) {
    if (top <= 0 && bottom >= native.image.height()) {
      DecodeRest(native);
    } else {
      native.rest->decodeRows(top, bottom);
    }
  }
  return &native.image;
}

const QImage* ImageOf(const Picture& picture) { return RowsOf(picture, 0, picture.height()); }

bool RowsWait() {
  Waiting& waiting = TheWaiting();
  const std::lock_guard lock(waiting.mutex);
  const std::shared_ptr<const Picture::Native> native = waiting.picture.lock();
  return native && native->rest;
}

void DecodeWaitingRows() {
  std::shared_ptr<const Picture::Native> native;
  {
    Waiting& waiting = TheWaiting();
    const std::lock_guard lock(waiting.mutex);
    native = waiting.picture.lock();
    waiting.picture.reset();
  }
  if (native) {
    DecodeRest(*native);
  }
}

}  // namespace qt

}  // namespace tolvarn::platform
