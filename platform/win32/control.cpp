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

void Move(HWND window, int left, int top) {
  SetWindowPos(window, nullptr, win32::ToDevice(left), win32::ToDevice(top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Resize(HWND window, int width, int height) {
  SetWindowPos(window, nullptr, 0, 0, win32::ToDevice(width), win32::ToDevice(height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The place in logical pixels.
int Left(HWND window) { return win32::ToLogical(PlaceOf(window).left); }
int Top(HWND window) { return win32::ToLogical(PlaceOf(window).top); }
int Width(HWND window) {
  const RECT place = PlaceOf(window);
  return win32::ToLogical(place.right - place.left);
}
int Height(HWND window) {
  const RECT place = PlaceOf(window);
  return win32::ToLogical(place.bottom - place.top);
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
  Move(native_->window, TwipsToPixels(twips), Top(native_->window));
}

void Control::setTop(float twips) {
  Move(native_->window, Left(native_->window), TwipsToPixels(twips));
}

void Control::setWidth(float twips) {
  Resize(native_->window, TwipsToLength(twips), Height(native_->window));
}

void Control::setHeight(float twips) {
  Resize(native_->window, Width(native_->window), TwipsToLength(twips));
}

}  // namespace tolvarn::platform
