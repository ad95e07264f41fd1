#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace tolvarn::tests {

// Ends this Windows test program at once with the status given, its output flushed first.
// Under wine, a program that returns from main tells the wine server it has ended before
// it runs its exit handlers on the Linux side, and the server kills it with SIGKILL if it
// is still there half a second later: on a busy machine a passed test could end killed.
// TerminateProcess on the program itself ends the Linux process straight away, and the
// server learns of it only as the process goes, with its status kept.
[[noreturn]] inline void EndProcess(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // Only if the system refused to end the process: the ordinary way out.
  std::_Exit(status);
}

}  // namespace tolvarn::tests
