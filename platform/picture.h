#pragma once

#include <memory>
#include <string>

class QImage;

namespace tolvarn::platform {

// A decoded picture. Copies share the pixels, which nothing changes after loading.
class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&);
  Picture& operator=(const Picture&);
  Picture(Picture&&) noexcept;
  Picture& operator=(Picture&&) noexcept;

  // Loads a BMP file, unscaled. Throws FatalError on a missing, unreadable or bad file.
  static Picture Load(const std::string& fileName);

  bool isNull() const;
  int width() const;
  int height() const;
  // The pixels, for the platform layer and tests; null for a null picture.
  const QImage* image() const;

 private:
  std::shared_ptr<const QImage> image_;
};

}  // namespace tolvarn::platform
