#pragma once

#include <string>

namespace tolvarn::platform {

// Set up once by every backend's Application, before anything can fail: the title of the
// report box, and memory set aside that the report frees before it builds its box, so that
// a failure for want of memory can still be shown. The memory is only reserved, never
// touched.
void SetUpReport(std::string title);

// Called by each backend when it shows a window for the first time: from then on the
// program has started, and a report gives no start-up advice.
void NoteWindowShown();

// Reports a failure that is not a FatalError (one of the window system's own) as the line
// given, and ends the program.
[[noreturn]] void ReportText(const char* text);

// Implemented by each backend: shows the report box, modal, with the error icon, and
// returns when the user has closed it; shows nothing where no window system is up yet, or
// when called from a thread that is not the user-interface thread.
// It may throw: the report line is out before it is called.
void ShowReportBox(const std::string& title, const char* text);

}  // namespace tolvarn::platform
