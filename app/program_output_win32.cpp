#include <windows.h>

#include <string>
#include <string_view>

#include "app/program_output.h"

namespace tolvarn::app {

namespace {

std::wstring Widen(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wide > 0 ? wide : 0), L'\0');
  if (wide > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide);
  }
  return out;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != FALSE;
}

bool WriteConsoleText(HANDLE console, std::string_view text) {
  const std::wstring wide = Widen(text);
  DWORD written = 0;
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
             FALSE &&
         written == wide.size();
}

bool WriteBytes(HANDLE file, std::string_view text) {
  DWORD written = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) !=
             FALSE &&
         written == text.size();
}

}  // namespace

// The viewer is a program of the window subsystem, so Windows gives it no console. Where its
// output was redirected (a file, a pipe) the handle is there and takes the text as UTF-8.
// Started from a command prompt, the viewer attaches to the prompt's console and writes
// there, as a console program would, so the text can be read and copied where it was asked
// for; a box would stop a script until someone closes it. Only where there is no console at
// all (started from a shortcut or Explorer) does the text show in a box.
bool WriteProgramText(std::string_view text, Stream stream) {
  HANDLE handle = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
      GetFileType(handle) != FILE_TYPE_UNKNOWN) {
    return IsConsole(handle) ? WriteConsoleText(handle, text) : WriteBytes(handle, text);
  }
  // Refused as well where the program has a console already (wine gives one to a window
  // program started from a console program); it is used all the same.
  if (AttachConsole(ATTACH_PARENT_PROCESS) != FALSE || GetLastError() == ERROR_ACCESS_DENIED) {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      // The prompt printed itself when the program started; the text begins on a line of
      // its own.
      const bool written = WriteConsoleText(console, "\n") && WriteConsoleText(console, text);
      CloseHandle(console);
      return written;
    }
  }
  const UINT icon = stream == Stream::Output ? MB_ICONINFORMATION : MB_ICONERROR;
  return MessageBoxW(nullptr, Widen(text).c_str(), L"tolvarn-viewer", MB_OK | icon) != 0;
}

}  // namespace tolvarn::app
