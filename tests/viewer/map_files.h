#pragma once

// What the window tests write for the program to read: coded map pictures and location
// lists, in a temporary folder that is the working directory while it lives. Qt Core only,
// so that the test that runs the real program as a child process can use it too.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bmp/bmp_encoder.h"

namespace tolvarn::testing {

// Whether the file at `path` now holds exactly `bytes`.
[[nodiscard]] inline bool WriteBytes(const QString& path, std::string_view bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

// A width x height BMP picture whose pixel (x, y) is pixel(x, y), as 0xRRGGBB.
template <typename PixelAt>
std::string EncodeMap(int width, int height, PixelAt pixel) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
    }
  }
  return tolvarn::bmp::EncodeBmp24(width, height, pixels);
}

// A map picture whose every pixel tells where it lies: x in the upper 12 bits, y in the lower
// 12, mixed with a salt so that two maps (or two versions of one file) differ everywhere.
struct MapPattern {
  int width = 0;
  int height = 0;
  std::uint32_t salt = 0;

  bool covers(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint32_t pixel(int x, int y) const {
    return ((static_cast<std::uint32_t>(x & 0xFFF) << 12) | static_cast<std::uint32_t>(y & 0xFFF)) ^
           salt;
  }
};

// A square map of one level, salted with the level so that each level differs everywhere.
inline MapPattern LevelMap(int level, int side = 1024) {
  return {side, side, static_cast<std::uint32_t>(level) << 20};
}

[[nodiscard]] inline bool WriteMap(const QString& path, const MapPattern& map) {
  return WriteBytes(
      path, EncodeMap(map.width, map.height, [&map](int x, int y) { return map.pixel(x, y); }));
}

// A temporary folder that is the process's working directory while it lives, as the
// program expects its files there.
class WorkingFolder {
 public:
  WorkingFolder() : previous_(QDir::currentPath()) {
    if (!folder_.isValid() || !QDir::setCurrent(folder_.path())) {
      qFatal("cannot enter a temporary folder");
    }
  }
  ~WorkingFolder() { QDir::setCurrent(previous_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  QString path() const { return folder_.path(); }
  QString file(const QString& name) const { return folder_.filePath(name); }

 private:
  QString previous_;
  QTemporaryDir folder_;
};

inline QString LevelFile(int level) { return QStringLiteral("lev%1.bmp").arg(level); }

// The working folder of a main window under test: location.txt holding `locations`, and
// lev<i>.bmp holding levels[i].
class MapFolder : public WorkingFolder {
 public:
  MapFolder(std::string_view locations, const std::vector<MapPattern>& levels) {
    ok_ = WriteBytes(file("location.txt"), locations);
    for (std::size_t level = 0; level < levels.size() && ok_; ++level) {
      ok_ = WriteMap(file(LevelFile(static_cast<int>(level))), levels[level]);
    }
  }

  // Whether every file is written.
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Levels 1 and 2 as full 1024-pixel maps, whose edges can be seen in the viewport; the
// others small, since the view never reads a map's real size.
inline std::vector<MapPattern> ReadoutLevels() {
  std::vector<MapPattern> levels;
  for (int level = 0; level < 6; ++level) {
    levels.push_back(LevelMap(level, level == 1 || level == 2 ? 1024 : 64));
  }
  return levels;
}

}  // namespace tolvarn::testing
