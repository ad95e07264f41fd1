#pragma once

#include <cstdint>

namespace tolvarn::platform {

// Where a screen has `scale` device pixels to the logical pixel (1.25, 1.5, 2, ...), one rule
// says both what a pointer names and what is drawn, so that the map pixel drawn in a device
// pixel is the one the readout names for a pointer there: a device pixel stands for the
// logical point at its top-left corner. Both window systems report a pointer in device pixel
// d at d / scale; so device pixel d shows what lies at d / scale, the pixel of a picture
// drawn at logical offset x that holds d / scale - x. Drawing each device pixel from the
// point under its middle, or placing the picture at a rounded device offset, would show the
// next map pixel in some columns at an odd scroll position.

// A grid of device pixels along one axis: device pixel 0 of a canvas is device pixel
// `firstDevice` of the window, whose device pixel 0 begins at logical 0, and the canvas's
// logical coordinates begin at logical `origin` of the window.
struct DeviceAxis {
  double scale = 1.0;
  int firstDevice = 0;
  int origin = 0;
};

// The position a pointer in canvas device pixel `device` reports, in the canvas's logical
// pixels: the device pixel's top-left corner.
float PointerPosition(const DeviceAxis& axis, std::int64_t device);

// The pixel of a picture drawn at logical `offset` that canvas device pixel `device` shows:
// the one that holds the pointer position there. It may lie outside the picture.
std::int64_t PicturePixelShown(const DeviceAxis& axis, std::int64_t device, float offset);

// The first canvas device pixel that shows picture pixel `pixel` or one past it.
std::int64_t FirstDeviceShowing(const DeviceAxis& axis, std::int64_t pixel, float offset);

// The device pixel of the window where a canvas of `axis` starts that covers the logical
// pixels from `origin` on: the first whose top-left corner lies at or past it.
int FirstDeviceOf(double scale, int origin);

}  // namespace tolvarn::platform
