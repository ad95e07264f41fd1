#include "platform/control.h"

#include <windows.h>

#include <utility>

#include "platform/internal/geometry.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_geometry.h"

namespace tolvarn::platform {

namespace {

// The control's place in its parent's client area, in device pixels.
RECT PlaceOf(HWND window) {
  RECT place{};
  GetWindowRect(window, &place);
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The place in logical pixels.
int Left(HWND window) { return win32::ToLogical(PlaceOf(window).left); }
int Top(HWND window) { return win32::ToLogical(PlaceOf(window).top); }
int Width(HWND window) {
  const RECT place = PlaceOf(window);
  return win32::ToLogical(place.right) - win32::ToLogical(place.left);
}
int Height(HWND window) {
  const RECT place = PlaceOf(window);
  return win32::ToLogical(place.bottom) - win32::ToLogical(place.top);
}

// Each edge goes to the device pixel nearest its logical place, rather than each length
// being rounded on its own: controls that meet in logical pixels meet in device pixels too,
// at fractional scales as well, with neither a gap nor an overlap between them.
void Place(HWND window, int left, int top, int width, int height) {
  const int x = win32::ToDevice(left);
  const int y = win32::ToDevice(top);
  SetWindowPos(window, nullptr, x, y, win32::ToDevice(left + width) - x,
               win32::ToDevice(top + height) - y, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Control::Control(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Control::~Control() {
  if (IsWindow(native_->window)) {
    DestroyWindow(native_->window);
  }
}

float Control::left() const { return PixelsToTwips(Left(native_->window)); }
float Control::top() const { return PixelsToTwips(Top(native_->window)); }
float Control::width() const { return PixelsToTwips(Width(native_->window)); }
float Control::height() const { return PixelsToTwips(Height(native_->window)); }

void Control::setLeft(float twips) {
  HWND window = native_->window;
  Place(window, TwipsToPixels(twips), Top(window), Width(window), Height(window));
}

void Control::setTop(float twips) {
  HWND window = native_->window;
  Place(window, Left(window), TwipsToPixels(twips), Width(window), Height(window));
}

void Control::setWidth(float twips) {
  HWND window = native_->window;
  Place(window, Left(window), Top(window), TwipsToLength(twips), Height(window));
}

void Control::setHeight(float twips) {
  HWND window = native_->window;
  Place(window, Left(window), Top(window), Width(window), TwipsToLength(twips));
}

}  // namespace tolvarn::platform
