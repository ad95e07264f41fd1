#include "platform/qt/font_set_up.h"

#include <fontconfig/fontconfig.h>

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

}  // namespace

void StartFontSetUp() {
  if (FontSetUp().valid()) {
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
