// tolvarn-demo-maps DIR: writes a complete demo set (location.txt, lev0.bmp to lev5.bmp)
// into DIR, so that the viewer has something to show without the game's own files.

#include <exception>
#include <iostream>

#include "tools/demo_maps/demo_maps.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tolvarn-demo-maps DIR\n"
                 "Writes location.txt and lev0.bmp to lev5.bmp into DIR.\n";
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
