#pragma once

#include <cmath>

#include "platform/win32/device_scale.h"

namespace tolvarn::platform::win32 {

// Windows places windows in device pixels; the platform's geometry is in logical pixels,
// DeviceScale() device pixels each. Rounding to the nearest makes a logical length read
// back unchanged at every scale of 1 or more.
inline int ToDevice(int logical) { return static_cast<int>(std::lround(logical * DeviceScale())); }
inline int ToLogical(int device) { return static_cast<int>(std::lround(device / DeviceScale())); }

}  // namespace tolvarn::platform::win32
