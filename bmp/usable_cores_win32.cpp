#include <windows.h>

#include <bit>
#include <cstdint>
#include <thread>

#include "bmp/usable_cores.h"

namespace tolvarn::bmp {

// The processors the process may run on, as its affinity leaves them, rather than those the
// machine has.
unsigned UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
  }
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

}  // namespace tolvarn::bmp
