#include "platform/internal/run_ahead.h"

namespace tolvarn::platform {

// A web page runs the program on one thread: there is nothing to run ahead on.
bool RunAheadPays() { return false; }

}  // namespace tolvarn::platform
