// The standard streams through the POSIX calls.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tools/console/standard_stream.h"

namespace tolvarn::tools::system {

namespace {

int Descriptor(StandardStream::Which which) {
  return which == StandardStream::Which::Output ? STDOUT_FILENO : STDERR_FILENO;
}

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

bool IsTerminal(StandardStream::Which which) noexcept { return ::isatty(Descriptor(which)) == 1; }

std::error_code CheckOpen(StandardStream::Which which) noexcept {
  const int fd = Descriptor(which);
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
    return {};
  }
  // Opened for reading only, every write to it fails as a write to a closed stream does.
  const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (placeholder >= 0 && placeholder != fd) {
    ::dup2(placeholder, fd);
    ::close(placeholder);
  }
  return {EBADF, std::generic_category()};
}

std::error_code WriteAll(StandardStream::Which which, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(Descriptor(which), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code Close(StandardStream::Which which) noexcept {
  // A file system that stores written data late (NFS) tells of its failure only here.
  if (::close(Descriptor(which)) != 0 && errno != EINTR) {
    return LastError();
  }
  return {};
}

}  // namespace tolvarn::tools::system
