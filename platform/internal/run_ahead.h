#pragma once

namespace tolvarn::platform {

// True when work may be started ahead of time on a thread of its own. It pays only where
// another core runs it while this thread goes on: on one core the two threads take turns,
// and the switches and the second allocation arena are a cost with nothing to show for it.
// Under a limit on the address space it is left undone too: each thread costs its stack and
// an arena, and what runs ahead competes for what is left with the work that must succeed.
bool RunAheadPays();

}  // namespace tolvarn::platform
