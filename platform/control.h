#pragma once

#include <memory>

namespace tolvarn::platform {

// A control on a form. Its geometry is read and written in twips, 15 to the pixel:
// writing rounds to the nearest whole pixel (a negative length becomes 0) and reading
// gives that pixel count times 15, so a value can read back different from the one written.
// The control owns its native control and destroys it when it is destroyed.
class Control {
 public:
  // The backend's own state: its native control.
  struct Native;

  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  float left() const;
  float top() const;
  float width() const;
  float height() const;
  void setLeft(float twips);
  void setTop(float twips);
  void setWidth(float twips);
  void setHeight(float twips);
  // The four writes at once, as setLeft, setTop, setWidth and setHeight in turn would
  // leave the control, with one move of the native control instead of four.
  void move(float leftTwips, float topTwips, float widthTwips, float heightTwips);

  // For the backend and its own tests.
  Native& native() const { return *native_; }

 protected:
  explicit Control(std::unique_ptr<Native> native);
  ~Control();

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace tolvarn::platform
