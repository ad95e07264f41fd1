#include "platform/application.h"

#include <emscripten.h>

#include <string>
#include <utility>

#include "platform/internal/fatal_report.h"
#include "platform/web/page_calls.h"

namespace tolvarn::platform {

void ShowReportBox(const std::string& title, const char* text) {
  tolvarn_page_show_report(title.c_str(), text);
}

struct Application::Impl {};

Application::Application(int& /*argc*/, char** /*argv*/, std::string reportTitle)
    : impl_(std::make_unique<Impl>()) {
  SetUpReport(std::move(reportTitle));
}

Application::~Application() = default;

// The browser runs the event loop. The program leaves main() here without unwinding it, so
// that the window and everything main() holds stay alive while the page answers events.
int Application::run() {
  tolvarn_page_started();
  emscripten_exit_with_live_runtime();
}

}  // namespace tolvarn::platform
