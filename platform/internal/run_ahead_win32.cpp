#include "bmp/usable_cores.h"
#include "platform/internal/run_ahead.h"

namespace tolvarn::platform {

// Windows sets no limit on the address space of a process of its own accord; a job
// object's memory limit fails allocations as they come, which every path already reports.
// So only the processors count: those the process may run on, as its affinity leaves them.
bool RunAheadPays() { return bmp::UsableCores() > 1; }

}  // namespace tolvarn::platform
