/*
 * Gives a control's position and size in twips, while its Qt widget holds them in pixels. The
 * widget is the only store, so a getter converts the current pixels back and may not return
 * exactly the twips that were set. Positions go through TwipsToPixels and sizes through
 * TwipsToLength.
 */
#include "platform/control.h"

#include <QWidget>
#include <utility>

#include "platform/internal/geometry.h"
#include "platform/qt/qt_access.h"

namespace tolvarn::platform {

static_assert(kLargestPixels == QWIDGETSIZE_MAX);

Control::Control(std::unique_ptr<Native> native) : native_(std::move(native)) {}

// The widget pointer is read from native_, which is itself freed only after this body.
Control::~Control() { delete native_->widget; }

float Control::left() const { return PixelsToTwips(native_->widget->x()); }
float Control::top() const { return PixelsToTwips(native_->widget->y()); }
float Control::width() const { return PixelsToTwips(native_->widget->width()); }
float Control::height() const { return PixelsToTwips(native_->widget->height()); }

void Control::setLeft(float twips) {
  QWidget* widget = native_->widget;
  widget->move(TwipsToPixels(twips), widget->y());
}

void Control::setTop(float twips) {
  QWidget* widget = native_->widget;
  widget->move(widget->x(), TwipsToPixels(twips));
}

void Control::setWidth(float twips) {
  QWidget* widget = native_->widget;
  widget->resize(TwipsToLength(twips), widget->height());
}

void Control::setHeight(float twips) {
  QWidget* widget = native_->widget;
  widget->resize(widget->width(), TwipsToLength(twips));
}

void Control::move(float leftTwips, float topTwips, float widthTwips, float heightTwips) {
  // One call sets position and size together, without passing through intermediate rectangles.
  native_->widget->setGeometry(TwipsToPixels(leftTwips), TwipsToPixels(topTwips),
                               TwipsToLength(widthTwips), TwipsToLength(heightTwips));
}

}  // namespace tolvarn::platform
