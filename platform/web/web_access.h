#pragma once

// The page's elements behind the platform's controls, for the web backend itself. Nothing
// outside platform/web includes this header.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/control.h"
#include "platform/form.h"
#include "platform/menu.h"

namespace tolvarn::platform {

class ScrollBar;

namespace web {
struct Bar;
}  // namespace web

// A control's element and its place in the client area, in CSS pixels. The page lays out
// nothing itself, so the place written is the place the control has.
struct Control::Native {
  explicit Native(int element) : element(element) {}
  int element;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // A label's caption, as the page shows it.
  std::string text;
  // A scroll bar's own state.
  web::Bar* bar = nullptr;
  // Run after a change of the size, for the control's own state (a bar's thumb, a canvas).
  std::function<void()> resized;
};

// A menu's element, and an item array's elements with their marks.
struct Menu::Native {
  int element = 0;
};

struct MenuItemArray::Native {
  std::vector<int> items;
  std::vector<bool> checked;
  std::function<void(std::int16_t)> click;
};

}  // namespace tolvarn::platform

namespace tolvarn::platform::web {

inline int ElementOf(const Control& control) { return control.native().element; }

// The form's element that the controls live in.
int ElementOf(const Form& form);
// The client area the program asked for, in pixels: the browser, not the page, sizes its
// window, so only a driver of the browser can give it.
int AskedClientWidth(const Form& form);
int AskedClientHeight(const Form& form);

// One arrow step of the bar toward its top or left end (back) or the other, exactly as a
// click on that arrow, change notification included.
void StepArrow(ScrollBar& bar, bool forward);

// Whether the page's form has been shown.
bool PageShown();
// Decodes the rows of a picture that no view needed yet once the next frame is out, if the
// page is shown and some wait.
void DecodeRestAfterFrame();

}  // namespace tolvarn::platform::web
