#pragma once

#include <string_view>

namespace tolvarn::platform {

class Form;

// Shows a message box modal to the application, with the information icon and one OK
// button, and returns when the user has closed it. The text is selectable, so Ctrl+C
// copies it.
void ShowInformation(Form& owner, std::string_view text, std::string_view title);

}  // namespace tolvarn::platform
