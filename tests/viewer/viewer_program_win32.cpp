// The real tolvarn-viewer.exe for the tests of the Win32 build: a child process of the test
// under the same wine, whose windows the test reads through the Win32 API as an
// accessibility client does. Whether the main window shows is looked at every 10 ms while
// the test waits (wine raises no event when a window is shown).

#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/viewer/viewer_program.h"
#include "tests/win32_main/utf8_text.h"

namespace tolvarn::testing {

namespace {

using tolvarn::tests::Utf8;

constexpr int kWaitMs = 60000;  // wine starts slowly on a busy machine
constexpr auto kWait = std::chrono::milliseconds(kWaitMs);
constexpr wchar_t kMainWindowClass[] = L"TolvarnForm";
// The system's window class for dialogs, which message boxes use too.
constexpr wchar_t kBoxClass[] = L"#32770";

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

// The extra character is room for the terminator that GetWindowTextW writes. Resizing to the count
// it returns drops that again, and leaves an empty string when there is no text.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// Passed by address through EnumWindows: process and type say what to look for, and found stays
// null unless FindVisible meets a match.
struct Search {
  DWORD process;
  const wchar_t* type;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM search) {
  auto* s = reinterpret_cast<Search*>(search);
  // The process check keeps out windows of the same class that belong to other programs. Comparing
  // a std::wstring with type compares characters, not pointers.
  if (ProcessOf(window) == s->process && IsWindowVisible(window) && ClassOf(window) == s->type) {
    s->found = window;
    // FALSE ends the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}

// Collects the captions of visible buttons without their access-key marks, so "&OK" is recorded as
// "OK".
BOOL CALLBACK AddButton(HWND child, LPARAM buttons) {
  if (ClassOf(child) == L"Button" && IsWindowVisible(child)) {
    std::wstring caption;
    for (const wchar_t c : TextOf(child)) {
      if (c != L'&') {
        caption += c;
      }
    }
    reinterpret_cast<std::vector<std::string>*>(buttons)->push_back(Utf8(caption));
  }
  return TRUE;
}

// Sends the key as the keyboard does, to the window in front.
void PressKey(WORD key, bool withAlt = false) {
  std::vector<INPUT> inputs;
  const auto add = [&inputs](WORD k, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = k;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  if (withAlt) {
    add(VK_MENU, false);
  }
  add(key, false);
  add(key, true);
  if (withAlt) {
    add(VK_MENU, true);
  }
  // One call inserts the whole sequence, so no other input comes between. With Alt the order is
  // Alt down, key down, key up, Alt up.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // SendInput returns once the events are queued, so the pause gives the program time to act
  // before the next key.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

// The process handles stay null until CreateProcessW succeeds. The shown flag is never reset, so
// it outlasts the window, and report is the box that waitForReport found.
struct ViewerProgram::Native {
  PROCESS_INFORMATION process{};
  std::filesystem::path errorFile;
  bool mainWindowShown = false;
  HWND report = nullptr;

  // A null handle makes the wait fail rather than time out, so a program that never started counts
  // as not running and the waits end at once.
  bool running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }

  // Waits up to 10 ms for the program's end, then takes note of a main window shown.
  void pump() {
    WaitForSingleObject(process.hProcess, 10);
    if (find(kMainWindowClass) != nullptr) {
      mainWindowShown = true;
    }
  }

  HWND find(const wchar_t* type) const {
    Search search{process.dwProcessId, type, nullptr};
    EnumWindows(&FindVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
};

std::string ViewerProgram::missingTools() { return {}; }

ViewerProgram::ViewerProgram(const std::filesystem::path& folder)
    : native_(std::make_unique<Native>()) {
  // Beside the working folder, not in it: a folder named maps gives maps.stderr in its parent.
  native_->errorFile = folder.parent_path() / (folder.filename().wstring() + L".stderr");
  // TRUE makes the handle inheritable, which the child needs besides the inherit flag given to
  // CreateProcessW.
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  HANDLE errors =
      CreateFileW(native_->errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (errors == INVALID_HANDLE_VALUE) {
    startFailure_ = "no file for standard error: error " + std::to_string(GetLastError());
    return;
  }
  // CreateProcessW may write to the command line, so it needs a modifiable buffer. The quotes keep
  // a path with spaces in one piece.
  std::wstring line = L"\"" TOLVARN_VIEWER_EXE "\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = errors;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                     &startup, &native_->process) == FALSE) {
    startFailure_ = "tolvarn-viewer.exe did not start: error " + std::to_string(GetLastError());
    CloseHandle(errors);
    return;
  }
  // The child has its own inherited handle. Ours must go too, since the file is not shared for
  // deletion and could not be removed while it was open.
  CloseHandle(errors);
}

ViewerProgram::~ViewerProgram() {
  // The program has to end before its error file is removed, because its handle on that file would
  // block the removal.
  if (native_->process.hProcess != nullptr) {
    if (native_->running()) {
      TerminateProcess(native_->process.hProcess, 99);
      WaitForSingleObject(native_->process.hProcess, 5000);
    }
    CloseHandle(native_->process.hThread);
    CloseHandle(native_->process.hProcess);
  }
  std::error_code ignored;
  std::filesystem::remove(native_->errorFile, ignored);
}

bool ViewerProgram::waitForMainWindow() {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!native_->mainWindowShown && native_->running() &&
         std::chrono::steady_clock::now() < deadline) {
    native_->pump();
  }
  return native_->mainWindowShown;
}

std::optional<ReportSeen> ViewerProgram::waitForReport() {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (native_->running() && std::chrono::steady_clock::now() < deadline) {
    // Pumping before the search notes a main window that is up along with the box, and its wait of
    // up to 10 ms paces the loop.
    native_->pump();
    HWND box = native_->find(kBoxClass);
    if (box != nullptr) {
      native_->report = box;
      ReportSeen seen;
      seen.title = Utf8(TextOf(box));
      // A message box's text is its static control 0xFFFF.
      std::wstring text = TextOf(GetDlgItem(box, 0xFFFF));
      // Dropping carriage returns gives the '\n' line ends that ReportSeen promises.
      std::wstring lines;
      for (const wchar_t c : text) {
        if (c != L'\r') {
          lines += c;
        }
      }
      seen.text = Utf8(lines);
      EnumChildWindows(box, &AddButton, reinterpret_cast<LPARAM>(&seen.buttons));
      return seen;
    }
  }
  return std::nullopt;
}

bool ViewerProgram::mainWindowWasShown() {
  native_->pump();
  return native_->mainWindowShown;
}

void ViewerProgram::chooseLevel(int index) {
  // The keys go to the window in front, once it is in front and waits for input.
  HWND window = native_->find(kMainWindowClass);
  WaitForInputIdle(native_->process.hProcess, static_cast<DWORD>(kWaitMs));
  SetForegroundWindow(window);
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (GetForegroundWindow() != window && native_->running() &&
         std::chrono::steady_clock::now() < deadline) {
    native_->pump();
  }
  PressKey('L', true);
  // This counts on the opened menu having its first item selected: index 0 needs no Down, index 4
  // needs four.
  for (int i = 0; i < index; ++i) {
    PressKey(VK_DOWN);
  }
  PressKey(VK_RETURN);
}

// Needs an earlier waitForReport that returned a report, since that sets the window used here.
void ViewerProgram::pressReturnInReport() {
  SetForegroundWindow(native_->report);
  PressKey(VK_RETURN);
}

std::optional<int> ViewerProgram::waitForExit() {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (native_->running() && std::chrono::steady_clock::now() < deadline) {
    native_->pump();
  }
  if (native_->running()) {
    TerminateProcess(native_->process.hProcess, 99);
    WaitForSingleObject(native_->process.hProcess, 5000);
    return std::nullopt;
  }
  DWORD status = 0;
  GetExitCodeProcess(native_->process.hProcess, &status);
  // The unsigned status becomes an int, so a crash code such as 0xC0000005 comes out negative, as
  // -1073741819.
  return static_cast<int>(status);
}

std::string ViewerProgram::standardError() {
  // Each call reads the file from its start, so the result is all the text so far. Binary mode
  // leaves any "\r\n" for the caller to handle.
  std::ifstream in(native_->errorFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tolvarn::testing
