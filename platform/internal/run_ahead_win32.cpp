#include <windows.h>

#include <bit>
#include <cstdint>

#include "platform/internal/run_ahead.h"

namespace tolvarn::platform {

// Windows sets no limit on the address space of a process of its own accord; a job
// object's memory limit fails allocations as they come, which every path already reports.
// So only the processors count: those the process may run on, as its affinity leaves them.
bool RunAheadPays() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0) {
    return true;
  }
  return std::popcount(static_cast<std::uint64_t>(process)) > 1;
}

}  // namespace tolvarn::platform
