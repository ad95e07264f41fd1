#include "platform/qt/font_set_up.h"

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>

#include <future>
#include <system_error>

namespace tolvarn::platform::qt {

namespace {

// A future of std::async waits for its thread when it is destroyed, so the process never
// ends while the thread still runs.
std::future<void>& FontSetUp() {
  static std::future<void> setUp;
  return setUp;
}

// Under a limit on the address space the helper thread would cost its stack and its own
// allocation arena, and the font set-up would compete with the map's decoding for what is
// left: the font library does not survive running out of memory part-way through.
bool AddressSpaceIsLimited() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

}  // namespace

void StartFontSetUp() {
  if (FontSetUp().valid() || AddressSpaceIsLimited()) {
    return;
  }
  try {
    FontSetUp() = std::async(std::launch::async, [] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to be had: the toolkit reads the configuration itself when it needs it.
  }
}

void AwaitFontSetUp() {
  if (FontSetUp().valid()) {
    FontSetUp().get();
  }
}

}  // namespace tolvarn::platform::qt
