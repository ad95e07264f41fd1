#include <sched.h>
#include <sys/resource.h>

#include <thread>

#include "platform/internal/run_ahead.h"

namespace tolvarn::platform {

namespace {

bool AddressSpaceIsLimited() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// The processors the process may run on, as `taskset` or a container leaves them, rather
// than those the machine has.
bool SecondCoreUsable() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    return CPU_COUNT(&set) > 1;
  }
#endif
  return std::thread::hardware_concurrency() > 1;
}

}  // namespace

bool RunAheadPays() { return SecondCoreUsable() && !AddressSpaceIsLimited(); }

}  // namespace tolvarn::platform
