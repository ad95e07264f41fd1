#pragma once

// The Win32 objects behind the platform's controls, for the Win32 backend itself and for
// the tests that drive and inspect real windows. Nothing outside platform/win32 and the
// tests includes this header.

#include <windows.h>

#include "platform/control.h"
#include "platform/form.h"
#include "platform/menu.h"

namespace tolvarn::platform {

// A control's window, owned by the control, and its place in the form's client area in
// logical pixels: the control alone moves its window, so its place is known without
// asking the system. A window starts at the form's top-left corner, 0 by 0 pixels.
struct Control::Native {
  HWND window;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

}  // namespace tolvarn::platform

namespace tolvarn::platform::win32 {

inline HWND WindowOf(const Control& control) { return control.native().window; }

// The form's top-level window, and the area under its menu bar that holds the controls.
HWND WindowOf(const Form& form);
HWND ClientAreaOf(const Form& form);

// The drop-down menu that holds the items.
HMENU PopupOf(const MenuItemArray& items);

}  // namespace tolvarn::platform::win32
