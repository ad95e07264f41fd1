#include <thread>

#include "bmp/usable_cores.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace tolvarn::bmp {

// The processors the process may run on, as `taskset` or a container leaves them, rather
// than those the machine has.
unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      return static_cast<unsigned>(count);
    }
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

}  // namespace tolvarn::bmp
