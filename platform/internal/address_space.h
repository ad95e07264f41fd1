#pragma once

namespace tolvarn::platform::detail {

// True when the process runs under a limit on its address space. Work started ahead of time
// on a thread of its own is then left undone: each thread costs its stack and an allocation
// arena, and what runs ahead competes for what is left with the work that must succeed.
bool AddressSpaceIsLimited();

}  // namespace tolvarn::platform::detail
