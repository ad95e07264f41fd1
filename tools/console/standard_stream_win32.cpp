// The standard streams on Windows: a console is written in UTF-16 with WriteConsoleW, so
// that it shows every letter whatever its code page; a file or a pipe gets the UTF-8 bytes
// through the C library, whose text mode ends each line with CR LF.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "tools/console/standard_stream.h"

namespace tolvarn::tools::system {

namespace {

int Descriptor(StandardStream::Which which) {
  return which == StandardStream::Which::Output ? 1 : 2;
}

HANDLE Handle(StandardStream::Which which) {
  return ::GetStdHandle(which == StandardStream::Which::Output ? STD_OUTPUT_HANDLE
                                                               : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::error_code LastSystemError() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

// UTF-8 to the console, a piece of whole characters at a time.
std::error_code WriteConsole(HANDLE console, std::string_view bytes) noexcept {
  constexpr std::size_t kPiece = 4096;
  wchar_t wide[kPiece];
  while (!bytes.empty()) {
    std::size_t size = std::min(bytes.size(), kPiece);
    while (size < bytes.size() && size > 1 && IsContinuation(bytes[size])) {
      --size;
    }
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(size), wide,
                                            static_cast<int>(kPiece));
    if (units <= 0) {
      return LastSystemError();
    }
    for (int done = 0; done < units;) {
      DWORD wrote = 0;
      if (!::WriteConsoleW(console, wide + done, static_cast<DWORD>(units - done), &wrote,
                           nullptr) ||
          wrote == 0) {
        return LastSystemError();
      }
      done += static_cast<int>(wrote);
    }
    bytes.remove_prefix(size);
  }
  return {};
}

}  // namespace

bool IsTerminal(StandardStream::Which which) noexcept { return IsConsole(Handle(which)); }

std::error_code CheckOpen(StandardStream::Which which) noexcept {
  // -1: no handle; -2: the descriptor belongs to no stream.
  const intptr_t handle = ::_get_osfhandle(Descriptor(which));
  if (handle != -1 && handle != -2) {
    return {};
  }
  return {EBADF, std::generic_category()};
}

std::error_code WriteAll(StandardStream::Which which, std::string_view bytes) noexcept {
  const HANDLE handle = Handle(which);
  if (IsConsole(handle)) {
    return WriteConsole(handle, bytes);
  }
  while (!bytes.empty()) {
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const int n = ::_write(Descriptor(which), bytes.data(), piece);
    if (n < 0) {
      return {errno, std::generic_category()};
    }
    if (n == 0) {
      return {ENOSPC, std::generic_category()};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code Close(StandardStream::Which which) noexcept {
  if (IsConsole(Handle(which))) {
    return {};
  }
  if (::_close(Descriptor(which)) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

}  // namespace tolvarn::tools::system
