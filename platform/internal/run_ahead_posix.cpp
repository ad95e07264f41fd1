/*
 * Lets work run ahead only with more than one usable core and no soft address-space limit in
 * force.
 */
#include <sys/resource.h>

#include "bmp/usable_cores.h"
#include "platform/internal/run_ahead.h"

namespace tolvarn::platform {

namespace {

bool AddressSpaceIsLimited() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

}  // namespace

bool RunAheadPays() { return bmp::UsableCores() > 1 && !AddressSpaceIsLimited(); }

}  // namespace tolvarn::platform
