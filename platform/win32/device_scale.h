#pragma once

#include <windows.h>

namespace tolvarn::platform::win32 {

// Device pixels to the logical pixel: the screen's dots per inch over 96. The program is
// DPI aware, so windows are placed in device pixels and a map pixel, one logical pixel,
// covers this many of them in each direction.
double DeviceScale();

}  // namespace tolvarn::platform::win32
