#pragma once

#include <functional>

#include "platform/internal/fatal_boundary.h"

namespace tolvarn::platform {

// What a form's size notification tells of: the client area's size and the states of the
// window that change what it shows. A backend fills in the states its window system has.
struct FormExtent {
  int clientWidth = 0;
  int clientHeight = 0;
  bool minimised = false;
  bool maximised = false;
  bool fullScreen = false;

  bool operator==(const FormExtent&) const = default;
};

// A form's own notifications. Load: once, by the first show. Size: when the form is first
// on screen, then only when its extent differs from what the last one told, however often
// the window system reports a resize.
class FormNotifications {
 public:
  std::function<void()> load;
  std::function<void()> size;

  // Every show calls this before the window appears; only the first raises the load.
  void raiseLoadOnce() {
    if (!loaded_) {
      loaded_ = true;
      Notify("load", load);
    }
  }

  // True once the form has been on screen.
  bool shown() const { return shown_; }

  // The form is on screen for the first time, at `now`.
  void raiseSizeAtShow(const FormExtent& now) {
    shown_ = true;
    told_ = now;
    Notify("size", size);
  }

  // The window system reports that the extent may have changed to `now`; nothing is raised
  // before the first show.
  void raiseSizeOnChange(const FormExtent& now) {
    if (!shown_ || now == told_) {
      return;
    }
    told_ = now;
    Notify("size", size);
  }

 private:
  bool loaded_ = false;
  bool shown_ = false;
  FormExtent told_;
};

}  // namespace tolvarn::platform
