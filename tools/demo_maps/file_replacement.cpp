/*
 * Replaces one file so that its name holds either the old content or the whole new content.
 * ReplaceFile creates a temporary file in the target's own folder, writes it in a loop, closes it
 * and renames it over the name. Errors from these steps are collected and handled in one place at
 * the end, which removes the temporary file before it throws.
 */
#include "tools/demo_maps/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tolvarn::demo {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what,
                       const std::string& reason) {
  throw std::runtime_error("cannot " + what + " " + path.string() + ": " + reason);
}

std::string Reason(int error) { return std::generic_category().message(error); }

// The system's calls for a file that must not exist yet: a name already taken, even by a
// dangling link, fails instead of being opened.
#ifdef _WIN32
int OpenNew(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int CloseFile(int fd) { return _close(fd); }
#else
int OpenNew(const std::filesystem::path& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}
long WriteSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
int CloseFile(int fd) { return close(fd); }
#endif

// A new file beside the target, named after it so that a leftover shows what it was.
int CreateTemporary(const std::filesystem::path& dir, std::string_view name,
                    std::filesystem::path& path) {
  std::random_device device;
  for (int attempt = 0;; ++attempt) {
    std::string temporaryName = ".";
    temporaryName += name;
    temporaryName += '.';
    temporaryName += std::to_string(device() % 1000000u);
    temporaryName += ".tmp";
    path = dir / temporaryName;
    const int fd = OpenNew(path);
    // Only a taken name is worth another number; any other error ends the search at once. Attempts
    // 0 to 100 make at most 101 names.
    if (fd >= 0 || errno != EEXIST || attempt == 100) {
      if (fd < 0) {
        Fail(path, "create", Reason(errno));
      }
      return fd;
    }
  }
}

}  // namespace

void ReplaceFile(const std::filesystem::path& dir, std::string_view name, std::string_view bytes) {
  std::filesystem::path temporary;
  const int fd = CreateTemporary(dir, name, temporary);
  int error = 0;
  // A write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at byte 4
  // with 6 left. A call interrupted by a signal leaves done as it was and is repeated.
  for (std::size_t done = 0; done < bytes.size() && error == 0;) {
    const long wrote = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote == 0 || errno != EINTR) {
      // A write of 0 bytes sets no errno, and repeating it could go on forever, so it counts as
      // EIO.
      error = wrote == 0 ? EIO : errno;
    }
  }
  // Some file systems report a failed write only on closing, so this result counts too, but an
  // earlier error is kept as the first cause.
  if (CloseFile(fd) != 0 && error == 0) {
    error = errno;
  }
  std::error_code renamed;
  if (error == 0) {
    std::filesystem::rename(temporary, dir / name, renamed);
  }
  if (error != 0 || renamed) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    Fail(dir / name, "write", error != 0 ? Reason(error) : renamed.message());
  }
}

}  // namespace tolvarn::demo
