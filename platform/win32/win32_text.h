#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tolvarn::platform::win32 {

// Texts are UTF-8 inside the program and UTF-16 at every Win32 call. A byte sequence that
// is not UTF-8 becomes U+FFFD, as does a lone surrogate the other way.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// A window's text (a caption, a label's text) as UTF-8.
std::string WindowText(HWND window);

}  // namespace tolvarn::platform::win32
