/*
 * Keeps each control's place in whole pixels and mirrors it on the page. A setter converts twips
 * to pixels, stores them in Native and calls Place, which sends all four numbers at once. The
 * getters convert the stored pixels back, so a value read can differ slightly from the one set.
 */
#include "platform/control.h"

#include <utility>

#include "platform/internal/geometry.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_access.h"

namespace tolvarn::platform {

namespace {

void Place(Control::Native& native, bool sized) {
  tolvarn_page_place(native.element, native.left, native.top, native.width, native.height);
  // Runs last because the handler reads the new size back from native; controls without a handler,
  // such as labels, skip it.
  if (sized && native.resized) {
    native.resized();
  }
}

}  // namespace

Control::Control(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Control::~Control() { tolvarn_page_remove(native_->element); }

float Control::left() const { return PixelsToTwips(native_->left); }
float Control::top() const { return PixelsToTwips(native_->top); }
float Control::width() const { return PixelsToTwips(native_->width); }
float Control::height() const { return PixelsToTwips(native_->height); }

void Control::setLeft(float twips) {
  native_->left = TwipsToPixels(twips);
  Place(*native_, false);
}

void Control::setTop(float twips) {
  native_->top = TwipsToPixels(twips);
  Place(*native_, false);
}

void Control::setWidth(float twips) {
  native_->width = TwipsToLength(twips);
  Place(*native_, true);
}

void Control::setHeight(float twips) {
  native_->height = TwipsToLength(twips);
  Place(*native_, true);
}

void Control::move(float leftTwips, float topTwips, float widthTwips, float heightTwips) {
  native_->left = TwipsToPixels(leftTwips);
  native_->top = TwipsToPixels(topTwips);
  native_->width = TwipsToLength(widthTwips);
  native_->height = TwipsToLength(heightTwips);
  // One call for all four values, so the resize handler runs once, not once per dimension.
  Place(*native_, true);
}

}  // namespace tolvarn::platform
