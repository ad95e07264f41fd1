#pragma once

// The working folder of a main window under test, for the tests of every backend:
// location.txt and the level pictures, in a folder that is the program's working folder
// while it lives.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform_any/driver.h"
#include "tests/viewer/map_pattern.h"

namespace tolvarn::testing {

[[nodiscard]] inline bool WriteMapFile(const std::filesystem::path& path, const MapPattern& map) {
  return WriteFile(
      path, EncodeMap(map.width, map.height, [&map](int x, int y) { return map.pixel(x, y); }));
}

class MapDirectory {
 public:
  // location.txt holding `locations`, and lev<i>.bmp holding levels[i].
  MapDirectory(std::string_view locations, const std::vector<MapPattern>& levels) {
    ok_ = folder_.ok() && WriteFile(folder_.file("location.txt"), locations);
    for (std::size_t level = 0; level < levels.size() && ok_; ++level) {
      ok_ = WriteMapFile(folder_.file("lev" + std::to_string(level) + ".bmp"), levels[level]);
    }
  }

  // Whether the folder is the working folder and every file is written.
  bool ok() const { return ok_; }
  std::filesystem::path file(const std::string& name) const { return folder_.file(name); }

 private:
  FileFolder folder_{FileFolder::Use::Working};
  bool ok_ = false;
};

}  // namespace tolvarn::testing
