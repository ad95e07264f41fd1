/*
 * Looks at the soft address-space limit; a failed query counts as no limit.
 */
#include <sys/resource.h>

#include "platform/internal/address_space.h"

namespace tolvarn::platform::detail {

bool AddressSpaceIsLimited() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

}  // namespace tolvarn::platform::detail
