#pragma once

#include <string>

namespace tolvarn::platform::detail {

// The title of the report box, set once by the Application.
void SetReportTitle(std::string title);

// Called by each backend when it shows a window for the first time: from then on the
// program has started, and a report gives no start-up advice.
void NoteWindowShown();

// Implemented by each backend: shows the report box, modal, with the error icon, and
// returns when the user has closed it; shows nothing where no window system is up yet.
// It may throw: the report line is out before it is called.
void ShowReportBox(const std::string& title, const char* text);

}  // namespace tolvarn::platform::detail
