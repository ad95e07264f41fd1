#pragma once

// A watch on the process's environment, for a program linked with environment_watch.cpp: it
// takes the place of the C library's getenv, setenv, putenv, unsetenv and clearenv, and of
// pthread_create and pthread_join, and records who read and who wrote the environment when.
//
// The C library's getenv is not safe against a concurrent write: setenv may move the array
// of variables and free the old one while another thread walks it. So a write is a fault
// whenever a thread that reads the environment may run: from its start to its join. Which
// of the two comes first in time decides nothing here, so the check does not depend on how
// the threads happen to be scheduled.
//
// Only the threads that the program starts itself are judged, not Qt's (those whose first
// function is in a Qt library): Qt reads the environment through its own functions, which
// take the lock that its qputenv and qunsetenv take, and what its D-Bus thread reads through
// the D-Bus library is Qt's to answer for.

#include <string>
#include <vector>

namespace tolvarn::testing {

// Every write to the environment so far that came after the start of a thread of the
// program that read the environment at any time, and before that thread was joined (a
// thread never joined runs for ever), as "unsetenv DESKTOP_STARTUP_ID while thread 2 ran".
std::vector<std::string> EnvironmentWritesWhileReadersRan();

// How many of the program's threads started so far have read the environment.
int ThreadsThatReadTheEnvironment();

}  // namespace tolvarn::testing
