#pragma once

#include <algorithm>
#include <cstdint>

namespace tolvarn::platform {

// A scroll bar's own 16-bit minimum, maximum and value, as both backends keep them. A
// toolkit's control cannot hold a range whose maximum lies below its minimum, so a reversed
// bar is shown with its range and value negated ("native" values): the thumb is then at
// the left or top at the minimum and moves toward the maximum.
struct BarRange {
  std::int16_t minimum = 0;
  std::int16_t maximum = 0;
  std::int16_t current = 0;

  bool reversed() const { return maximum < minimum; }
  int toNative(int value) const { return reversed() ? -value : value; }
  int fromNative(int native) const { return reversed() ? -native : native; }
  int nativeLow() const { return std::min(toNative(minimum), toNative(maximum)); }
  int nativeHigh() const { return std::max(toNative(minimum), toNative(maximum)); }

  std::int16_t clamp(int value) const {
    return static_cast<std::int16_t>(
        std::clamp(value, int{std::min(minimum, maximum)}, int{std::max(minimum, maximum)}));
  }

  // The value, clamped to the range; true when it moved.
  bool setValue(int value) {
    const std::int16_t clamped = clamp(value);
    if (clamped == current) {
      return false;
    }
    current = clamped;
    return true;
  }

  // The maximum, pulling the value into the new range; true when the value moved.
  bool setMax(std::int16_t max) {
    maximum = max;
    return setValue(current);
  }
};

}  // namespace tolvarn::platform
