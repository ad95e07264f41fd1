/*
 * Reads and writes a Qt widget's geometry in twips by way of whole pixels; as Qt's move and resize
 * take both values, each setter passes the other back as the widget reports it.
 */
#include "platform/control.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/geometry.h"

namespace tolvarn::platform {

namespace detail {

int TwipsToPixels(float twips) {
  if (std::isnan(twips)) {
    return 0;
  }
  // Clamped before the cast, since converting a double outside int's range is undefined;
  // infinities end at the limits too.
  const double pixels = std::round(static_cast<double>(twips) / kTwipsPerPixel);
  return static_cast<int>(std::clamp(pixels, -static_cast<double>(QWIDGETSIZE_MAX),
                                     static_cast<double>(QWIDGETSIZE_MAX)));
}

int TwipsToLength(float twips) { return std::max(0, TwipsToPixels(twips)); }

}  // namespace detail

using detail::PixelsToTwips;
using detail::TwipsToLength;
using detail::TwipsToPixels;

Control::Control(QWidget* widget) : widget_(widget) {}

// Deleting a QWidget detaches it from its parent, so the parent does not delete it again.
Control::~Control() { delete widget_; }

float Control::left() const { return PixelsToTwips(widget_->x()); }
float Control::top() const { return PixelsToTwips(widget_->y()); }
float Control::width() const { return PixelsToTwips(widget_->width()); }
float Control::height() const { return PixelsToTwips(widget_->height()); }

void Control::setLeft(float twips) { widget_->move(TwipsToPixels(twips), widget_->y()); }
void Control::setTop(float twips) { widget_->move(widget_->x(), TwipsToPixels(twips)); }
void Control::setWidth(float twips) { widget_->resize(TwipsToLength(twips), widget_->height()); }
void Control::setHeight(float twips) { widget_->resize(widget_->width(), TwipsToLength(twips)); }

}  // namespace tolvarn::platform
