#pragma once

namespace tolvarn::platform::qt {

// Qt ends the program on a failure it cannot get past (no display, no file descriptor,
// no memory) with a fatal message, an abort and advice that does not fit ("Reinstalling
// the application may fix this problem"); on some it only warns and then hangs or draws
// nothing. From this call on, such messages become the program's own report: one line on
// standard error, the report box where the window system can still show one, exit status 1.
// Qt's other messages of its start-up are held back, so that a failed start-up says one
// thing only; those of a start-up that succeeds go out when it is over.
void CatchToolkitMessages();

// The application object is made: the report box can be shown from now on, and the held
// messages go out.
void ToolkitStarted();

// True once ToolkitStarted ran.
bool ToolkitIsUp();

}  // namespace tolvarn::platform::qt
