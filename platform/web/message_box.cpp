#include "platform/message_box.h"

#include <emscripten.h>

#include <string>

namespace tolvarn::platform {

namespace {

// clang-format off
EM_ASYNC_JS(void, tolvarn_page_show_information, (const char* title, const char* text), {
  await TolvarnPage.showInformation(UTF8ToString(title), UTF8ToString(text));
});
// clang-format on

}  // namespace

// A modal dialog of the page. The program waits in it as in a desktop message box: the
// page's runtime suspends it until the dialog has closed. Ctrl+C in it copies the whole box.
void ShowInformation(Form& /*owner*/, std::string_view text, std::string_view title) {
  tolvarn_page_show_information(std::string(title).c_str(), std::string(text).c_str());
}

}  // namespace tolvarn::platform
