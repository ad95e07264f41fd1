// Opening and reading files with the Win32 file API. The path is already UTF-16 there, so
// a name given as UTF-8 reaches CreateFileW unchanged.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

#include "catalogue/input_file.h"

namespace tolvarn {

namespace {

std::string SystemReason(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

}  // namespace

struct InputFile::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (file != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file);
    }
  }
};

InputFile::InputFile(const std::filesystem::path& path, std::string name)
    : handle_(std::make_unique<Handle>()), name_(std::move(name)) {
  // A folder cannot be opened as a file at all; say what it is instead of "Access denied".
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throwNotRegular(name_);
  }
  // Others may go on reading, writing and renaming the file while it is open, as on POSIX.
  handle_->file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_->file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      throwNotFound(path, name_);
    }
    throwCannotOpen(name_, SystemReason(error));
  }
  // Consoles, devices such as NUL and named pipes are no files to read a map from.
  if (::GetFileType(handle_->file) != FILE_TYPE_DISK) {
    throwNotRegular(name_);
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_->file, &size)) {
    throwCannotOpen(name_, SystemReason(::GetLastError()));
  }
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t InputFile::readUpTo(std::uint64_t offset, std::span<std::uint8_t> out,
                                std::error_code& error) const noexcept {
  // One ReadFile moves at most a DWORD's worth of bytes.
  constexpr std::size_t kLargestRead = std::size_t{1} << 30;
  std::size_t done = 0;
  while (done < out.size()) {
    // Positioned reads: with the offset in an OVERLAPPED, each thread reads where it asks,
    // whatever the others do with the handle's own file pointer.
    const std::uint64_t at = offset + done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const auto wanted = static_cast<DWORD>(std::min(out.size() - done, kLargestRead));
    DWORD got = 0;
    if (!::ReadFile(handle_->file, out.data() + done, wanted, &got, &position)) {
      const DWORD failure = ::GetLastError();
      if (failure != ERROR_HANDLE_EOF) {
        error = std::error_code(static_cast<int>(failure), std::system_category());
      }
      break;
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

InputFile::~InputFile() = default;

}  // namespace tolvarn
