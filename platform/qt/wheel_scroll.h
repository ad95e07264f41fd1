#pragma once

#include <QAbstractSlider>
#include <QPointer>

#include "platform/internal/wheel_notches.h"

class QWheelEvent;

namespace tolvarn::platform::qt {

// Turns the mouse wheel over a viewport into arrow steps of its scroll bars, exactly as
// clicks on the bars' arrows: three steps a notch, each with the bar's change
// notification, none past the end of the range. The vertical wheel steps the vertical
// bar; with Shift held, or tilted sideways, the wheel steps the horizontal one. Turns of
// less than a notch, as high-resolution wheels and touchpads report, add up to whole
// notches; a turn back starts afresh.
class WheelScroll {
 public:
  void setBars(QAbstractSlider* horizontal, QAbstractSlider* vertical);
  bool hasBars() const;
  void turn(const QWheelEvent& event);

 private:
  struct Axis {
    QPointer<QAbstractSlider> bar;
    WheelNotches notches;  // in eighths of a degree
    void turn(int delta);
  };

  Axis horizontal_;
  Axis vertical_;
};

}  // namespace tolvarn::platform::qt
