#pragma once

#include <memory>
#include <string>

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
  // The backend's own state: the pixels in its native form; null for a null picture.
  struct Native;
  const Native* native() const { return native_.get(); }

 private:
  std::shared_ptr<const Native> native_;
};

}  // namespace tolvarn::platform
