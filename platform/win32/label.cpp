#include "platform/label.h"

#include <windows.h>

#include "catalogue/fatal_error.h"
#include "platform/form.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_text.h"

namespace tolvarn::platform {

namespace {

HWND NewLabel(Form& form) {
  // One line, left-aligned and centred in its height; SS_NOPREFIX shows an "&" in a place
  // name as written instead of underlining the letter after it.
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE;
  HWND label = CreateWindowExW(0, L"STATIC", L"", style, 0, 0, 0, 0, win32::ClientAreaOf(form),
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  if (label == nullptr) {
    throw FatalError(ErrorKind::OutOfMemory, "a label's window cannot be created");
  }
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(win32::FontOf(form)), FALSE);
  return label;
}

}  // namespace

Label::Label(Form& form) : Control(std::make_unique<Native>(Native{NewLabel(form)})) {}

Label::~Label() = default;

void Label::setCaption(std::string_view caption) {
  SetWindowTextW(win32::WindowOf(*this), win32::Widen(caption).c_str());
}

std::string Label::caption() const { return win32::WindowText(win32::WindowOf(*this)); }

}  // namespace tolvarn::platform
