#pragma once

namespace tolvarn::platform::qt {

// Qt ends the program on a failure it cannot get past (no display, no file descriptor,
// no memory) with a fatal message, an abort and advice that does not fit ("Reinstalling
// the application may fix this problem"); on some it only warns and then hangs or draws
// nothing. From this call on, such messages become the program's own report: one line on
// standard error, the report box where the window system can still show one, exit status 1.
// So does the loss of the X server, once, whether or not a report box was up. Qt's other
// messages (its warnings, notes of its plugins) are the toolkit's diagnostics, not the
// user's: the report stays the only line on standard error. They go out only where
// QT_LOGGING_RULES asks for the toolkit's messages, and then those of start-up only once it
// succeeded.
void CatchToolkitMessages();

// The application object is made: the report box can be shown from now on, and the held
// messages go out.
void ToolkitStarted();

// True once ToolkitStarted ran.
bool ToolkitIsUp();

// True once the connection to the display broke: no box can show any more.
bool DisplayIsLost();

}  // namespace tolvarn::platform::qt
