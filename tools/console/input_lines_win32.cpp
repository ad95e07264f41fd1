// Standard input on Windows, through the C library.

#include <io.h>

#include <algorithm>
#include <cerrno>

#include "tools/console/input_lines.h"

namespace tolvarn::tools::system {

std::size_t ReadInput(char* out, std::size_t size, std::error_code& error) noexcept {
  const int n = ::_read(0, out, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  if (n < 0) {
    error = std::error_code(errno, std::generic_category());
    return 0;
  }
  return static_cast<std::size_t>(n);
}

}  // namespace tolvarn::tools::system
