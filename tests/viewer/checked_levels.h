#pragma once

#include <cstdint>
#include <vector>

#include "viewer/main_window.h"

namespace tolvarn::testing {

// The levels whose menu items carry a check mark, in menu order.
inline std::vector<int> CheckedLevels(const viewer::frmMain& form) {
  std::vector<int> checked;
  for (std::int16_t i = 0; i < form.level.count(); ++i) {
    if (form.level.isChecked(i)) {
      checked.push_back(i);
    }
  }
  return checked;
}

}  // namespace tolvarn::testing
