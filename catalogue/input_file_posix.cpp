// Opening and reading files with the POSIX calls.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "catalogue/input_file.h"

namespace tolvarn {

struct InputFile::Handle {
  int fd = -1;
  ~Handle() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

InputFile::InputFile(const std::filesystem::path& path, std::string name)
    : handle_(std::make_unique<Handle>()), name_(std::move(name)) {
  // Look before opening: opening a device can itself do something (a tape rewinds), and a
  // socket cannot be opened at all.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throwNotRegular(name_);
  }
  // Non-blocking, so that a named pipe put in place after the look is refused, not waited on.
  handle_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle_->fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      throwNotFound(path, name_);
    }
    throwCannotOpen(name_, std::generic_category().message(error));
  }
  if (::fstat(handle_->fd, &info) != 0) {
    throwCannotOpen(name_, std::generic_category().message(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    throwNotRegular(name_);
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

std::size_t InputFile::readUpTo(std::uint64_t offset, std::span<std::uint8_t> out,
                                std::error_code& error) const noexcept {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(handle_->fd, out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = std::error_code(errno, std::generic_category());
      break;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

InputFile::~InputFile() = default;

}  // namespace tolvarn
