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
  // Takes the result of a Prefetch of the same file when the file is unchanged since.
  static Picture Load(const std::string& fileName);
  // Starts decoding the picture that the program will show first, on a thread of its own,
  // so that the decoding overlaps the start of the window system. One prefetch at a time:
  // another is ignored until a Load has taken this one.
  static void Prefetch(const std::string& fileName);

  bool isNull() const;
  int width() const;
  int height() const;
  // The backend's own state: the pixels in its native form; null for a null picture.
  struct Native;
  const Native* native() const { return native_.get(); }

 private:
  // The backend's decoding of the file as it is now, without a prefetch.
  static Picture Decode(const std::string& fileName);

  std::shared_ptr<const Native> native_;
};

}  // namespace tolvarn::platform
