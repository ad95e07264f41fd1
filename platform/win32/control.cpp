#include "platform/control.h"

#include <windows.h>

#include <utility>

#include "platform/internal/geometry.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_geometry.h"

namespace tolvarn::platform {

namespace {

// Each edge goes to the device pixel nearest its logical place, rather than each length
// being rounded on its own: controls that meet in logical pixels meet in device pixels too,
// at fractional scales as well, with neither a gap nor an overlap between them. A place
// that is already the control's moves nothing.
void Place(Control::Native& native, int left, int top, int width, int height) {
  if (left == native.left && top == native.top && width == native.width &&
      height == native.height) {
    return;
  }
  native.left = left;
  native.top = top;
  native.width = width;
  native.height = height;
  const int x = win32::ToDevice(left);
  const int y = win32::ToDevice(top);
  SetWindowPos(native.window, nullptr, x, y, win32::ToDevice(left + width) - x,
               win32::ToDevice(top + height) - y, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Control::Control(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Control::~Control() {
  if (IsWindow(native_->window)) {
    DestroyWindow(native_->window);
  }
}

float Control::left() const { return PixelsToTwips(native_->left); }
float Control::top() const { return PixelsToTwips(native_->top); }
float Control::width() const { return PixelsToTwips(native_->width); }
float Control::height() const { return PixelsToTwips(native_->height); }

void Control::setLeft(float twips) {
  Native& native = *native_;
  Place(native, TwipsToPixels(twips), native.top, native.width, native.height);
}

void Control::setTop(float twips) {
  Native& native = *native_;
  Place(native, native.left, TwipsToPixels(twips), native.width, native.height);
}

void Control::setWidth(float twips) {
  Native& native = *native_;
  Place(native, native.left, native.top, TwipsToLength(twips), native.height);
}

void Control::setHeight(float twips) {
  Native& native = *native_;
  Place(native, native.left, native.top, native.width, TwipsToLength(twips));
}

void Control::move(float leftTwips, float topTwips, float widthTwips, float heightTwips) {
  Place(*native_, TwipsToPixels(leftTwips), TwipsToPixels(topTwips), TwipsToLength(widthTwips),
        TwipsToLength(heightTwips));
}

}  // namespace tolvarn::platform
