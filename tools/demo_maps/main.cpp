// tolvarn-demo-maps DIR: writes a complete demo set (location.txt, lev0.bmp to lev5.bmp)
// into DIR, so that the viewer has something to show without the game's own files.

#include <exception>
#include <iostream>
#include <string_view>

#include "tools/demo_maps/demo_maps.h"

namespace {

constexpr std::string_view kUsage =
    "usage: tolvarn-demo-maps DIR\n"
    "Writes location.txt and lev0.bmp to lev5.bmp into DIR.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--help" || argument == "-h") {
    std::cout << kUsage;
    return 0;
  }
  // An option is never taken for a folder name: "--help" must not become a folder of maps.
  if (argc != 2 || argument.empty() || argument.front() == '-') {
    std::cerr << kUsage;
    return 2;
  }
  try {
    tolvarn::demo::WriteDemoSet(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "tolvarn-demo-maps: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
