#include "platform/application.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>
#include <utility>

#include "platform/internal/fatal_report.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_text.h"

namespace tolvarn::platform {

void ShowReportBox(const std::string& title, const char* text) {
  // Modal to the whole program, in front: at start-up there is no window of its own yet.
  MessageBoxW(GetActiveWindow(), win32::Widen(text).c_str(), win32::Widen(title).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

struct Application::Impl {};

// Windows hands its command line to the program in its own way; nothing here reads it.
Application::Application(int& /*argc*/, char** /*argv*/, std::string reportTitle)
    : impl_(std::make_unique<Impl>()) {
  SetUpReport(std::move(reportTitle));
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
  InitCommonControlsEx(&controls);
}

Application::~Application() = default;

int Application::run() {
  MSG message{};
  BOOL got = FALSE;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) {
      return 1;
    }
    if (win32::HandleTabKey(message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace tolvarn::platform
