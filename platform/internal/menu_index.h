#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/fatal_error.h"

namespace tolvarn::platform {

// An item array's indexes are 16-bit: FatalError (overflow) for more items than they reach.
inline void CheckMenuItemCount(std::size_t count) {
  if (count > static_cast<std::size_t>(INT16_MAX)) {
    throw FatalError(ErrorKind::Overflow,
                     "a menu item array holds at most 32767 items, not " + std::to_string(count));
  }
}

// The index as a position in an array of `count` items; FatalError outside the array.
inline std::size_t MenuItemPosition(std::int16_t index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    throw FatalError(ErrorKind::IndexOutOfRange, "menu item " + std::to_string(index) +
                                                     " is outside 0 to " +
                                                     std::to_string(static_cast<int>(count) - 1));
  }
  return static_cast<std::size_t>(index);
}

}  // namespace tolvarn::platform
