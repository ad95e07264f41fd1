#include "platform/message_box.h"

#include <windows.h>

#include "platform/form.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_text.h"

namespace tolvarn::platform {

// The system's own box: its text is read by screen readers, and Ctrl+C in it copies its
// title, text and button to the clipboard.
void ShowInformation(Form& owner, std::string_view text, std::string_view title) {
  MessageBoxW(win32::WindowOf(owner), win32::Widen(text).c_str(), win32::Widen(title).c_str(),
              MB_OK | MB_ICONINFORMATION | MB_APPLMODAL);
}

}  // namespace tolvarn::platform
