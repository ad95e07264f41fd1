#pragma once

// The Win32 state of a Form, shared by the backend's parts that hang things on the form:
// menus register their commands here, controls take the form's font.

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/form.h"
#include "platform/internal/form_notifications.h"

namespace tolvarn::platform {

struct Form::Native {
  HWND window = nullptr;
  HMENU menuBar = nullptr;
  HFONT font = nullptr;
  // The client area at start-up, in logical pixels.
  SIZE initialClient{};

  FormNotifications notifications;
  bool destroying = false;

  // The controls that the Tab key visits, in order, and the one that last had the focus.
  std::vector<HWND> tabOrder;
  HWND lastFocus = nullptr;

  // Menu commands: the handler of command kFirstCommand + i is commands[i]; an empty one
  // is a free slot.
  static constexpr UINT kFirstCommand = 1000;
  std::vector<std::function<void()>> commands;
  UINT addCommand(std::function<void()> handler);
  void removeCommand(UINT command);

  // Lays the menu bar out again after a change of its items. Not while the form is hidden:
  // the first show lays it out, with the rest of the frame.
  void redrawMenuBar() const {
    if (notifications.shown()) {
      DrawMenuBar(window);
    }
  }
};

namespace win32 {

// The Tab key moves the focus along the form's tab order; shifted, backwards. Returns true
// when the message was such a key press for a form and has been handled. The message loop
// asks this before it dispatches a message, as a dialog's loop asks IsDialogMessage.
bool HandleTabKey(const MSG& message);

// The font of the form's controls: the system's message font.
HFONT FontOf(const Form& form);

}  // namespace win32

}  // namespace tolvarn::platform
