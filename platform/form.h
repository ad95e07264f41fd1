#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace tolvarn::platform {

class Control;
class FormNotifications;

// A top-level window with a caption, a menu bar and a client area that holds the controls.
class Form {
 public:
  // The client area (under the menu bar) starts at the given size in twips.
  Form(std::string_view caption, float clientWidthTwips, float clientHeightTwips);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // What the outer size holds beyond the client area, in twips: the frame, title bar and
  // menu bar of the platform the layout was designed for. Fixed, so that a layout that
  // subtracts it fills the client area whatever window manager draws the frame.
  static constexpr float kWidthAllowance = 125.0f;
  static constexpr float kHeightAllowance = 700.0f;

  // Outer size in twips: the client area plus the allowance.
  float width() const;
  float height() const;
  bool isMinimised() const;
  std::string caption() const;

  // Load: raised once, by the first show(), before the window appears.
  void onLoad(std::function<void()> handler);
  // Size: raised when the window is first shown, after every change of its size and
  // after every change of its minimised or maximised state.
  void onResize(std::function<void()> handler);

  // Raises the load notification (first call only), then shows the window. A failure in
  // the load handler is reported and ends the program: the window never appears.
  void show();

  // The order in which the Tab key moves the focus; controls left out take no focus.
  void setTabOrder(std::initializer_list<const Control*> order);

  // The backend's own state: the window and its client area.
  struct Native;
  Native& native() const { return *native_; }

 private:
  std::unique_ptr<Native> native_;
  // The load and size notifications, which the backend's window raises.
  FormNotifications& notifications() const;
};

}  // namespace tolvarn::platform
