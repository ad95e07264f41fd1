// What tolvarn-viewer.exe, a program of the window subsystem, prints for --version, --help and
// a refused argument where Windows gives it no standard handles: started from a console
// program, as from a command prompt, the text appears in that console; started by a program
// with no console, as from a shortcut, it shows in a box. The viewer runs as a real child
// process; the console is read back cell by cell.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr DWORD kWaitMs = 60000;

struct Row {
  const wchar_t* arguments;
  const wchar_t* expected;  // a part of the text
  DWORD exitCode;
};

const Row kRows[] = {
    {L"--version", L"tolvarn-viewer " TOLVARN_VERSION, 0},
    {L"--help", L"Usage: tolvarn-viewer [--help | --version]", 0},
    {L"/?", L"lev0.bmp to lev5.bmp", 0},
    {L"-display :1", L"tolvarn-viewer: unknown argument \"-display\"", 2},
};

// Starts the viewer without standard handles, as Windows starts a window program from a
// command prompt (wine would hand it the console's own otherwise).
PROCESS_INFORMATION StartViewer(const wchar_t* arguments) {
  std::wstring line = L"\"" TOLVARN_VIEWER_EXE "\" ";
  line += arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = nullptr;
  startup.hStdError = nullptr;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process) == FALSE) {
    ADD_FAILURE() << "the viewer did not start: error " << GetLastError();
  }
  return process;
}

DWORD Finish(const PROCESS_INFORMATION& process) {
  DWORD code = 259;
  if (WaitForSingleObject(process.hProcess, kWaitMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the viewer did not end";
    TerminateProcess(process.hProcess, 99);
  }
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The whole screen buffer of the console, its rows joined by line ends, trailing blanks cut.
std::wstring ConsoleText() {
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  std::wstring text;
  if (console == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(console, &info) == FALSE) {
    ADD_FAILURE() << "the console cannot be read";
    return text;
  }
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
    const std::wstring cells = row.substr(0, read);
    text += cells.substr(0, cells.find_last_not_of(L' ') + 1);
    text += L'\n';
  }
  CloseHandle(console);
  return text;
}

// The text of the viewer's box, once it shows; closes it with its button.
std::wstring CloseBox(DWORD processId) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    HWND box = nullptr;
    while ((box = FindWindowExW(nullptr, box, L"#32770", L"tolvarn-viewer")) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(box, &owner);
      if (owner == processId && IsWindowVisible(box)) {
        wchar_t text[4096] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 4096);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return text;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "no box showed";
  return {};
}

class ConsoleTextTest : public testing::TestWithParam<Row> {};

TEST_P(ConsoleTextTest, TextAppearsInTheConsoleOfTheProgramThatStartedIt) {
  FreeConsole();
  ASSERT_NE(AllocConsole(), FALSE) << "no console: error " << GetLastError();
  const PROCESS_INFORMATION process = StartViewer(GetParam().arguments);
  EXPECT_EQ(Finish(process), GetParam().exitCode);
  const std::wstring text = ConsoleText();
  FreeConsole();
  EXPECT_NE(text.find(GetParam().expected), std::wstring::npos)
      << std::string(text.begin(), text.end());
}

TEST_P(ConsoleTextTest, TextShowsInABoxWhereThereIsNoConsole) {
  FreeConsole();
  const PROCESS_INFORMATION process = StartViewer(GetParam().arguments);
  const std::wstring text = CloseBox(process.dwProcessId);
  EXPECT_EQ(Finish(process), GetParam().exitCode);
  EXPECT_NE(text.find(GetParam().expected), std::wstring::npos)
      << std::string(text.begin(), text.end());
}

INSTANTIATE_TEST_SUITE_P(Arguments, ConsoleTextTest, testing::ValuesIn(kRows));

}  // namespace
