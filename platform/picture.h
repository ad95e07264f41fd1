#pragma once

#include <memory>
#include <string>

namespace tolvarn::platform {

// A decoded picture. Copies share the pixels, which nothing changes after loading. A
// backend may decode a large picture's rows in stages, those a view shows first; it decodes
// every other row before anything can show it, on the thread that shows the picture.
class Picture {
 public:
  // Loads a BMP file, unscaled. Throws FatalError on a missing, unreadable or bad file: every
  // fault of the file is found here, whatever rows are decoded later. Takes the result of a
  // Prefetch of the same file when the file is unchanged since.
  static Picture load(const std::string& fileName);
  // Starts decoding the picture that the program will show first, on a thread of its own,
  // so that the decoding overlaps the start of the window system. One prefetch at a time:
  // another is ignored until a Load has taken this one.
  static void prefetch(const std::string& fileName);

  bool isNull() const;
  int width() const;
  int height() const;
  // The backend's own state: the pixels in its native form; null for a null picture.
  struct Native;
  const Native* native() const { return native_.get(); }

 private:
  // The backend's decoding of the file as it is now, without a prefetch: in stages where
  // the backend decodes so.
  static Picture decode(const std::string& fileName);
  // The same with every row decoded, for a decoding on a thread of its own.
  static Picture decodeWhole(const std::string& fileName);

  std::shared_ptr<const Native> native_;
};

}  // namespace tolvarn::platform
