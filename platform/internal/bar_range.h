#pragma once

#include <algorithm>
#include <cstdint>

namespace tolvarn::platform::detail {

// A scroll bar's own 16-bit minimum, maximum and value, as both backends keep them. A
// toolkit's control cannot hold a range whose maximum lies below its minimum, so a reversed
// bar is shown with its range and value negated ("native" values): the thumb is then at
// the left or top at the minimum and moves toward the maximum.
struct BarRange {
  std::int16_t minimum = 0;
  std::int16_t maximum = 0;
  std::int16_t current = 0;

  bool Reversed() const { return maximum < minimum; }
  int ToNative(int value) const { return Reversed() ? -value : value; }
  int FromNative(int native) const { return Reversed() ? -native : native; }
  int NativeLow() const { return std::min(ToNative(minimum), ToNative(maximum)); }
  int NativeHigh() const { return std::max(ToNative(minimum), ToNative(maximum)); }

  std::int16_t Clamp(int value) const {
    return static_cast<std::int16_t>(
        std::clamp(value, int{std::min(minimum, maximum)}, int{std::max(minimum, maximum)}));
  }

  // The value, clamped to the range; true when it moved.
  bool SetValue(int value) {
    const std::int16_t clamped = Clamp(value);
    if (clamped == current) {
      return false;
    }
    current = clamped;
    return true;
  }

  // The maximum, pulling the value into the new range; true when the value moved.
  bool SetMax(std::int16_t max) {
    maximum = max;
    return SetValue(current);
  }
};

}  // namespace tolvarn::platform::detail
