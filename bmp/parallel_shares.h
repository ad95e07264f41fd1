#pragma once

#include <cstddef>
#include <functional>

namespace tolvarn::bmp {

// Runs run(0) to run(count - 1), share 0 on the calling thread and the others on threads
// of their own, or on the calling thread where a thread cannot be started. Rethrows the
// failure of the lowest share that failed, so that what is reported does not depend on
// which thread finished first.
void RunShares(std::size_t count, const std::function<void(std::size_t)>& run);

}  // namespace tolvarn::bmp
