#include "platform/label.h"

#include <memory>
#include <string>

#include "platform/web/page_calls.h"
#include "platform/web/web_access.h"

namespace tolvarn::platform {

// A live region (role status), so that a screen reader reads each new text.
Label::Label(Form& /*form*/) : Control(std::make_unique<Native>(tolvarn_page_create_control(0))) {}

Label::~Label() = default;

void Label::setCaption(std::string_view caption) {
  native().text = std::string(caption);
  tolvarn_page_set_text(native().element, native().text.c_str());
}

std::string Label::caption() const { return native().text; }

}  // namespace tolvarn::platform
