/*
 * Converts text between the program's UTF-8 and the UTF-16 of Win32 calls, and reads a window's
 * text the same way. Each conversion asks the system twice: first with no buffer, to learn the
 * size, then to fill a string of that size.
 */
#include "platform/win32/win32_text.h"

#include <algorithm>
#include <climits>

#include "catalogue/fatal_error.h"

namespace tolvarn::platform::win32 {

namespace {

int CheckedLength(std::size_t length) {
  if (length > static_cast<std::size_t>(INT_MAX)) {
    throw FatalError(ErrorKind::Overflow, "a text of " + std::to_string(length) +
                                              " units is too long for the window system");
  }
  return static_cast<int>(length);
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  // MultiByteToWideChar fails on a length of 0, so empty text has to return before the call.
  if (utf8.empty()) {
    return {};
  }
  const int length = CheckedLength(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) {
    return {};
  }
  const int length = CheckedLength(utf16.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One unit more than the text, because GetWindowTextW also writes a terminating null.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  // Cuts off the null, and whatever a text that shrank between the two calls left unused.
  text.resize(static_cast<std::size_t>(std::clamp(got, 0, length)));
  return Narrow(text);
}

}  // namespace tolvarn::platform::win32
