#include "platform/internal/device_pixels.h"

#include <cmath>

namespace tolvarn::platform {

float PointerPosition(const DeviceAxis& axis, std::int64_t device) {
  const double corner = static_cast<double>(axis.firstDevice + device);
  return static_cast<float>(corner / axis.scale - axis.origin);
}

std::int64_t PicturePixelShown(const DeviceAxis& axis, std::int64_t device, float offset) {
  // The readout adds the scroll position to the pointer position in single precision, and
  // the drawing's offset is minus that position: the same sum, rounded the same way.
  const float at = PointerPosition(axis, device) - offset;
  return static_cast<std::int64_t>(std::floor(at));
}

std::int64_t FirstDeviceShowing(const DeviceAxis& axis, std::int64_t pixel, float offset) {
  // Close to the exact edge; the rule itself settles the last step either way.
  const double edge = (static_cast<double>(pixel) + offset + axis.origin) * axis.scale -
                      static_cast<double>(axis.firstDevice);
  auto device = static_cast<std::int64_t>(std::ceil(edge));
  const auto shown = [&](std::int64_t d) { return PicturePixelShown(axis, d, offset); };
  while (shown(device - 1) >= pixel) {
    --device;
  }
  while (shown(device) < pixel) {
    ++device;
  }
  return device;
}

int FirstDeviceOf(double scale, int origin) {
  auto device = static_cast<int>(std::ceil(origin * scale));
  while (static_cast<double>(device - 1) / scale >= origin) {
    --device;
  }
  while (static_cast<double>(device) / scale < origin) {
    ++device;
  }
  return device;
}

}  // namespace tolvarn::platform
