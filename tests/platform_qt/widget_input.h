#pragma once

// Input for the widget tests beyond what the test tool sends, and where a scroll bar's
// parts lie, shared by the Qt backend's tests and its driver of the tests of every backend.

#include <QApplication>
#include <QMouseEvent>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

namespace tolvarn::testing {

// Where the style draws one part of a scroll bar (an arrow, the groove or the thumb), in
// the bar's own coordinates.
inline QRect BarPart(const QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  if (bar->orientation() == Qt::Horizontal) {
    option.state |= QStyle::State_Horizontal;
  }
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// Sends a mouse event at point `at` of `widget` to the widget under it, as the window
// system delivers it, for what the test tool cannot send: fractional positions, and moves
// with any set of buttons held.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = widget->childAt(at.toPoint());
  if (target == nullptr) {
    target = widget;
  }
  const QPointF targetAt = at - QPointF(target->mapTo(widget, QPoint(0, 0)));
  // The window system gives the position in the window as it measured it; the position in
  // the widget is rounded to whole pixels by the toolkit on its way there.
  const QPointF sceneAt = at + QPointF(widget->mapTo(widget->window(), QPoint(0, 0)));
  QMouseEvent event(type, targetAt, sceneAt, widget->mapToGlobal(at), button, buttons, modifiers);
  QApplication::sendEvent(target, &event);
}

}  // namespace tolvarn::testing
