#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/control.h"
#include "platform/picture.h"

namespace tolvarn::platform {

class Form;
class ScrollBar;

// Button codes and key state of pointer notifications.
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;
inline constexpr std::int16_t kShiftKey = 1;
inline constexpr std::int16_t kCtrlKey = 2;
inline constexpr std::int16_t kAltKey = 4;

// button: the button pressed (press) or the set of buttons held (move); shift: the key
// state; x, y: the pointer in inner pixels from the inner area's top-left corner.
using MouseHandler = std::function<void(std::int16_t button, std::int16_t shift, float x, float y)>;

// A picture box. A viewport has a 2-pixel sunken border and a persistent canvas that it
// shows, so a drawing survives being covered; a holder is never shown and only keeps a
// picture. The inner unit is the logical pixel, on high-DPI screens too.
class PictureBox : public Control {
 public:
  enum class Kind { Viewport, Holder };

  PictureBox(Form& form, Kind kind);
  ~PictureBox();

  // Size of the drawing area inside the border, in whole pixels.
  int innerWidth() const;
  int innerHeight() const;

  void setPicture(Picture picture);  // replaces (and releases) the picture held before
  const Picture& picture() const;

  // Draws the whole picture with its top-left corner at (x, y) in inner pixels, at its
  // own size, clipped to the box, over what the canvas shows. Nothing is cleared.
  void paintPicture(const Picture& picture, float x, float y);

  // The canvas colour at inner pixel (x, y) as 0xRRGGBB, for tests.
  std::uint32_t canvasPixel(int x, int y) const;

  void onMouseMove(MouseHandler handler);
  void onMouseDown(MouseHandler handler);

  // The mouse wheel over the box steps these bars as clicks on their arrows would: three
  // arrow steps a notch, each raising the bar's change notification. The wheel steps the
  // vertical bar; with Shift held, or tilted sideways, the horizontal one. The box's own
  // notifications stay quiet.
  void scrollWithWheel(ScrollBar& horizontal, ScrollBar& vertical);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvarn::platform
