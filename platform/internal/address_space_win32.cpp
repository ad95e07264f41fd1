#include "platform/internal/address_space.h"

namespace tolvarn::platform::detail {

// Windows sets no such limit on a process of its own accord; a job object's memory limit
// fails allocations as they come, which every path already reports.
bool AddressSpaceIsLimited() { return false; }

}  // namespace tolvarn::platform::detail
