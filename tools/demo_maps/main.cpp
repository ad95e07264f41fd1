// tolvarn-demo-maps [--force] DIR: writes a complete demo set (location.txt, lev0.bmp to
// lev5.bmp) into DIR, so that the viewer has something to show without the game's own files.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "tolvarn_version.h"
#include "tools/demo_maps/demo_maps.h"

namespace {

constexpr std::string_view kUsage =
    "usage: tolvarn-demo-maps [--force] DIR\n"
    "       tolvarn-demo-maps --help | --version\n"
    "Writes location.txt and lev0.bmp to lev5.bmp into DIR, making DIR if needed.\n"
    "A folder that already holds any of these files is left alone unless --force\n"
    "is given; a symbolic link at any of the names is never replaced.\n"
    "Exit status: 0 written, 1 refused or failed (the reason on standard error),\n"
    "2 bad arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  bool force = false;
  std::vector<std::string_view> folders;
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "tolvarn-demo-maps " << tolvarn::kVersion << '\n';
      return 0;
    }
    if (arg == "--force") {
      force = true;
    } else {
      folders.push_back(arg);
    }
  }
  // An option is never taken for a folder name: "--out" must not become a folder of maps.
  if (folders.size() != 1 || folders.front().empty() || folders.front().front() == '-') {
    std::cerr << kUsage;
    return 2;
  }
  const std::filesystem::path dir(folders.front());
  try {
    tolvarn::demo::WriteDemoSet(dir, force);
  } catch (const std::exception& e) {
    std::cerr << "tolvarn-demo-maps: " << e.what() << '\n';
    return 1;
  }
  std::cout << "tolvarn-demo-maps: wrote location.txt and lev0.bmp to lev5.bmp into "
            << std::filesystem::absolute(dir).lexically_normal().string() << '\n';
  return 0;
}
