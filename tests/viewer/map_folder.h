#pragma once

// The working folder of a main window under test, written with the standard library for
// the tests of every backend: location.txt and the level pictures, in a temporary folder
// that is the process's working directory while it lives.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/viewer/map_pattern.h"

namespace tolvarn::testing {

// Whether the file at `path` now holds exactly `bytes`.
[[nodiscard]] inline bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

[[nodiscard]] inline bool WriteMapFile(const std::filesystem::path& path, const MapPattern& map) {
  return WriteFile(
      path, EncodeMap(map.width, map.height, [&map](int x, int y) { return map.pixel(x, y); }));
}

class MapDirectory {
 public:
  // location.txt holding `locations`, and lev<i>.bmp holding levels[i].
  MapDirectory(std::string_view locations, const std::vector<MapPattern>& levels)
      : previous_(std::filesystem::current_path()) {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() / ("tolvarn-maps-" + std::to_string(seed()));
    std::error_code failed;
    std::filesystem::create_directories(folder_, failed);
    std::filesystem::current_path(folder_, failed);
    ok_ = !failed && WriteFile(folder_ / "location.txt", locations);
    for (std::size_t level = 0; level < levels.size() && ok_; ++level) {
      ok_ = WriteMapFile(folder_ / ("lev" + std::to_string(level) + ".bmp"), levels[level]);
    }
  }
  ~MapDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  MapDirectory(const MapDirectory&) = delete;
  MapDirectory& operator=(const MapDirectory&) = delete;

  // Whether the folder is the working directory and every file is written.
  bool ok() const { return ok_; }
  std::filesystem::path file(const std::string& name) const { return folder_ / name; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
  bool ok_ = false;
};

}  // namespace tolvarn::testing
