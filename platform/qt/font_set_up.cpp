#include "platform/qt/font_set_up.h"

#include <QFontDatabase>
#include <QStringList>
#include <future>
#include <system_error>

#include "platform/internal/run_ahead.h"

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
  // Also where the address space is limited: the font library does not survive running out
  // of memory part-way through.
  if (FontSetUp().valid() || !RunAheadPays()) {
    return;
  }
  try {
    // The toolkit's list of the system's fonts, which reads the font configuration first;
    // the font database may be used from any thread.
    FontSetUp() = std::async(std::launch::async, [] { QFontDatabase::families(); });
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
