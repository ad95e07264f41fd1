#pragma once

// What the window tests write for the program to read: coded map pictures and location
// lists, in a temporary folder that is the working directory while it lives. Qt Core only,
// so that the test that runs the real program as a child process can use it too.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string_view>
#include <vector>

#include "tests/viewer/map_pattern.h"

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

}  // namespace tolvarn::testing
