#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/control.h"

namespace tolvarn::platform {

class BarBehaviour;
class Form;

enum class Orientation { Horizontal, Vertical };

// A scroll bar with 16-bit minimum, maximum and value. The maximum may lie below the
// minimum: the bar is then reversed, its thumb at the left or top at the minimum.
class ScrollBar : public Control {
 public:
  ScrollBar(Form& form, Orientation orientation);
  ~ScrollBar();

  std::int16_t min() const;
  std::int16_t max() const;
  std::int16_t value() const;
  // Pulls the value into the new range, raising the change notification if it moved.
  void setMax(std::int16_t max);
  // Raises the change notification when the value changes.
  void setValue(std::int16_t value);

  // Change: after an arrow or page step, a key press, the end of a thumb drag (not
  // every step of it) and a change of the value by the program.
  void onChange(std::function<void()> handler);

 private:
  // The backend's own state: its bar, which holds the bar's behaviour. The values and the
  // notification are that behaviour's on every backend.
  struct Impl;
  std::unique_ptr<Impl> impl_;
  BarBehaviour& behaviour() const;
};

}  // namespace tolvarn::platform
