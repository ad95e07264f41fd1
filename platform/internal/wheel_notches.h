#pragma once

namespace tolvarn::platform {

// A notch of a common wheel (15 degrees) in the units every toolkit here reports turns in.
constexpr int kWheelNotch = 120;

// Each notch scrolls as this many clicks on a bar's arrow.
constexpr int kArrowStepsPerNotch = 3;

// One axis of the wheel. Turns of less than a notch, as high-resolution wheels and touchpads
// report, add up to whole notches; a turn back starts afresh.
class WheelNotches {
 public:
  // The whole notches that this turn completes, signed as the turn is.
  int turn(int delta) {
    if ((pending_ > 0 && delta < 0) || (pending_ < 0 && delta > 0)) {
      pending_ = 0;
    }
    pending_ += delta;
    const int notches = pending_ / kWheelNotch;
    pending_ -= notches * kWheelNotch;
    return notches;
  }

 private:
  int pending_ = 0;  // a part of a notch not yet stepped
};

}  // namespace tolvarn::platform
