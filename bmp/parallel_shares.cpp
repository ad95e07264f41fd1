/*
 * Spreads numbered shares of a job over short-lived threads and gathers their exceptions. Each
 * share writes only its own failure slot, so the slots need no lock, and they are read only after
 * every worker is joined.
 */
#include "bmp/parallel_shares.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tolvarn::bmp {

void RunShares(std::size_t count, const std::function<void(std::size_t)>& run) {
  std::vector<std::exception_ptr> failures(count);
  auto guarded = [&](std::size_t share) {
    try {
      run(share);
    } catch (...) {
      failures[share] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  std::vector<std::size_t> inlineShares{0};
  // With a count of 0, count - 1 would wrap to a huge size.
  workers.reserve(count > 0 ? count - 1 : 0);
  for (std::size_t share = 1; share < count; ++share) {
    try {
      workers.emplace_back(guarded, share);
    } catch (const std::system_error&) {
      inlineShares.push_back(share);
    }
  }
  for (const std::size_t share : inlineShares) {
    // Share 0 is listed even when count is 0.
    if (share < count) {
      guarded(share);
    }
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
}

}  // namespace tolvarn::bmp
