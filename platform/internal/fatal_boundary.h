#pragma once

#include <functional>
#include <new>
#include <utility>

#include "catalogue/fatal_error.h"
#include "platform/application.h"

namespace tolvarn::platform {

// True from the moment a failure is being reported: the report's own event loop must not
// run any more of the program's code.
bool ReportInProgress();

[[noreturn]] void ReportOutOfMemory(const char* notification);

// The names of the pointer and menu notifications that more than one place raises, as a
// report of exhausted memory names them, the same on every backend.
inline constexpr const char* kMouseMoveNotification = "mouse move";
inline constexpr const char* kMousePressNotification = "mouse press";
inline constexpr const char* kMenuClickNotification = "menu click";
// The decoding of a picture's rows that its first view did not need, once that view is out.
inline constexpr const char* kDecodeRestNotification = "decoding the map";

// The one boundary where a notification enters the program's code. A failure is reported
// and the program ends right here, at whatever depth of nested notifications it arose, so
// nothing after the failing step runs and no exception crosses the toolkit's event loop.
template <typename... Params, typename... Args>
void Notify(const char* notification, const std::function<void(Params...)>& handler,
            Args&&... args) {
  if (!handler || ReportInProgress()) {
    return;
  }
  try {
    handler(std::forward<Args>(args)...);
  } catch (const FatalError& error) {
    ReportFatal(error);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(notification);
  }
}

}  // namespace tolvarn::platform
