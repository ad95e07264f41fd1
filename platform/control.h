#pragma once

class QWidget;

namespace tolvarn::platform {

// A control on a form. Its geometry is read and written in twips, 15 to the pixel:
// writing rounds to the nearest whole pixel (a negative length becomes 0) and reading
// gives that pixel count times 15, so a value can read back different from the one written.
// The control owns its widget and deletes it when it is destroyed.
class Control {
 public:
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

  // The toolkit's widget, for the platform layer itself and for tests.
  QWidget* widget() const { return widget_; }

 protected:
  explicit Control(QWidget* widget);
  ~Control();

 private:
  QWidget* widget_;
};

}  // namespace tolvarn::platform
