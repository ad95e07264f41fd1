/*
 * Gives the decoder bytes at any offset, from memory or from an open file. A file is opened,
 * checked to be a regular file and measured once in the constructor; after that, reads use the
 * stored handle and fill the whole span or throw. On POSIX systems positioned reads let threads
 * share one descriptor, elsewhere a mutex guards one stream. Failures become FatalErrors that
 * carry the file's name.
 */
#include "platform/bmp/byte_source.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "catalogue/fatal_error.h"

#if defined(__unix__) || defined(__APPLE__)
#define TOLVARN_POSIX_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fstream>
#include <mutex>
#endif

namespace tolvarn::bmp {
namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

[[noreturn]] void ThrowCannotOpen(const std::string& name, const std::string& reason) {
  throw FatalError(ErrorKind::CannotOpenFile, name + ": " + reason);
}

[[noreturn]] void ThrowShrunk(const std::string& name, std::uint64_t at) {
  throw FatalError(
      ErrorKind::ReadPastEndOfFile,
      name + ": the file ended at byte " + std::to_string(at) + " while it was being read");
}

}  // namespace

// No range check is made here: the caller must keep offset + out.size() within the bytes held.
void MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (out.empty()) {
    return;  // an empty span may have no address, which memcpy must not get
  }
  std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

#if defined(TOLVARN_POSIX_FILES)

struct FileSource::Handle {
  int fd = -1;
  // Also runs when the FileSource constructor throws after opening, because handle_ is a complete
  // member by then; fd stays -1 if the open failed.
  ~Handle() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

FileSource::FileSource(const std::filesystem::path& path, std::string name)
    : handle_(std::make_unique<Handle>()), name_(std::move(name)) {
  // Non-blocking, so that a named pipe in the way is reported instead of waited on.
  handle_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle_->fd < 0) {
    // Saved at once, since later library calls may overwrite errno.
    const int error = errno;
    // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist either.
    if (error == ENOENT || error == ENOTDIR) {
      throw FatalError(ErrorKind::FileNotFound, name_);
    }
    ThrowCannotOpen(name_, SystemReason(error));
  }
  struct stat info {};
  if (::fstat(handle_->fd, &info) != 0) {
    ThrowCannotOpen(name_, SystemReason(errno));
  }
  // Opening a directory read-only succeeds on POSIX, so it has to be turned away here.
  if (S_ISDIR(info.st_mode)) {
    ThrowCannotOpen(name_, SystemReason(EISDIR));
  }
  if (!S_ISREG(info.st_mode)) {
    ThrowCannotOpen(name_, "not a regular file");
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

void FileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  // pread may return fewer bytes than asked for: if 60 of 100 bytes at offset 1000 arrive, the
  // next turn asks for 40 at 1060. It leaves the descriptor's position alone, so concurrent calls
  // do not disturb each other.
  while (done < out.size()) {
    const ssize_t n = ::pread(handle_->fd, out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0) {
      // A signal came before any byte was read; the same request is simply repeated.
      if (errno == EINTR) {
        continue;
      }
      ThrowCannotOpen(name_, SystemReason(errno));
    }
    if (n == 0) {
      ThrowShrunk(name_, offset + done);
    }
    done += static_cast<std::size_t>(n);
  }
}

#else

// Without positioned reads the threads take turns on one stream.
struct FileSource::Handle {
  std::mutex mutex;
  std::ifstream in;
};

FileSource::FileSource(const std::filesystem::path& path, std::string name)
    : handle_(std::make_unique<Handle>()), name_(std::move(name)) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Tested before `error`, which may be set for a missing file too.
  if (status.type() == std::filesystem::file_type::not_found) {
    throw FatalError(ErrorKind::FileNotFound, name_);
  }
  if (error) {
    ThrowCannotOpen(name_, error.message());
  }
  if (status.type() == std::filesystem::file_type::directory) {
    ThrowCannotOpen(name_, std::make_error_code(std::errc::is_a_directory).message());
  }
  if (status.type() != std::filesystem::file_type::regular) {
    ThrowCannotOpen(name_, "not a regular file");
  }
  // Cleared so that a stale value is not reported as the reason if the stream fails without
  // setting errno.
  errno = 0;
  handle_->in.open(path, std::ios::binary);
  if (!handle_->in) {
    ThrowCannotOpen(name_, errno != 0 ? SystemReason(errno) : "the file cannot be read");
  }
  size_ = std::filesystem::file_size(path, error);
  if (error) {
    ThrowCannotOpen(name_, error.message());
  }
}

void FileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  std::lock_guard lock(handle_->mutex);
  // A short read leaves the stream's fail bit set, and seekg would then do nothing for the next
  // caller.
  handle_->in.clear();
  handle_->in.seekg(static_cast<std::streamoff>(offset));
  handle_->in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  const auto got = static_cast<std::uint64_t>(handle_->in.gcount());
  if (got < out.size()) {
    if (handle_->in.bad()) {
      ThrowCannotOpen(name_, "the file cannot be read");
    }
    ThrowShrunk(name_, offset + got);
  }
}

#endif

// Defaulted here, where Handle is complete, because unique_ptr needs the full type to delete it.
FileSource::~FileSource() = default;

std::uint64_t FileSource::size() const { return size_; }

}  // namespace tolvarn::bmp
