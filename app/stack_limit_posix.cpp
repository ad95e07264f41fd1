#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "app/stack_limit.h"
#include "catalogue/fatal_error.h"
#include "platform/application.h"

namespace tolvarn::app {

namespace {

// Nearly three times what the window system was seen to need to start (90 KiB): room for its
// message boxes and menus too.
constexpr rlim_t kLeastStack = rlim_t{256} << 10;
// The usual default of Linux systems, where the hard limit allows it.
constexpr rlim_t kWantedStack = rlim_t{8} << 20;

std::string KiB(rlim_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

}  // namespace

void EnsureStackForToolkit(char** argv) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= kLeastStack) {
    return;
  }
  const rlim_t small = limit.rlim_cur;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kLeastStack) {
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? kWantedStack : std::min(limit.rlim_max, kWantedStack);
    // The main thread's stack is set up when a program starts; on success execv does not
    // return.
    if (setrlimit(RLIMIT_STACK, &limit) == 0) {
      execv("/proc/self/exe", argv);
    }
  }
  platform::ReportFatal(
      FatalError(ErrorKind::OutOfMemory, "the stack limit (ulimit -s) of " + KiB(small) +
                                             " is below the " + KiB(kLeastStack) +
                                             " the window system needs, and cannot be raised"));
}

}  // namespace tolvarn::app
