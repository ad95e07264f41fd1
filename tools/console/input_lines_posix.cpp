// Standard input through the POSIX calls.

#include <unistd.h>

#include <cerrno>

#include "tools/console/input_lines.h"

namespace tolvarn::tools::system {

// A signal that interrupts the read before any byte arrives gives EINTR; the loop then reads
// again, so the caller sees neither an error nor a false end.
std::size_t ReadInput(char* out, std::size_t size, std::error_code& error) noexcept {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, out, size);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      error = std::error_code(errno, std::generic_category());
      return 0;
    }
  }
}

}  // namespace tolvarn::tools::system
