#include "platform/win32/device_scale.h"

namespace tolvarn::platform::win32 {

double DeviceScale() {
  // A DPI-aware process sees the system's DPI for its whole life.
  static const double scale = [] {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) {
      ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi / 96.0 : 1.0;
  }();
  return scale;
}

}  // namespace tolvarn::platform::win32
