#include "platform/qt/wheel_scroll.h"

#include <QWheelEvent>
#include <cstdlib>

namespace tolvarn::platform::qt {

void WheelScroll::setBars(QAbstractSlider* horizontal, QAbstractSlider* vertical) {
  horizontal_ = Axis{horizontal, {}};
  vertical_ = Axis{vertical, {}};
}

bool WheelScroll::hasBars() const { return horizontal_.bar != nullptr || vertical_.bar != nullptr; }

void WheelScroll::turn(const QWheelEvent& event) {
  const QPoint delta = event.angleDelta();
  if (event.modifiers().testFlag(Qt::ShiftModifier)) {
    horizontal_.turn(delta.y() != 0 ? delta.y() : delta.x());
    return;
  }
  horizontal_.turn(delta.x());
  vertical_.turn(delta.y());
}

void WheelScroll::Axis::turn(int delta) {
  if (bar == nullptr || delta == 0) {
    return;
  }
  const int turned = notches.turn(delta);
  // A turn away from the user, or to the left, is positive and steps toward the top or
  // the left, as the bar's up or left arrow does.
  const auto action =
      turned > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
  for (int step = 0; step < std::abs(turned) * kArrowStepsPerNotch && bar != nullptr; ++step) {
    bar->triggerAction(action);
  }
}

}  // namespace tolvarn::platform::qt
