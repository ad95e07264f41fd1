#pragma once

namespace tolvarn::app {

// The font library of the window system runs deep on the stack, on the main thread and on
// the threads that set it up: under a stack limit of less than about 90 KiB it overflows,
// and the program dies of a signal. Where the limit is below what the viewer needs, this
// raises it and starts the program again with the same arguments, which gives the main
// thread and every thread after it a stack of that size; where the hard limit allows no
// such stack, it reports "Out of memory" and ends the program, before the toolkit starts.
// argv: main's, ended by a null pointer.
void EnsureStackForToolkit(char** argv);

}  // namespace tolvarn::app
