#pragma once

#include <windows.h>

namespace tolvarn::tests {

// Runs every message waiting in this thread's queue, including those that handling them
// posts, and the paints they leave due.
inline void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace tolvarn::tests
