/*
 * Takes the arguments from the system's own UTF-16 command line, ignoring argc and argv, and
 * converts each to UTF-8. A failure to split or convert it is thrown as std::runtime_error.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <stdexcept>

#include "tools/console/program_arguments.h"

namespace tolvarn::tools {

namespace {

std::string Utf8(const wchar_t* wide) {
  // The length -1 means up to the NUL, so the size counts the terminator too: "abc" gives 4, and
  // the text shrinks back to 3.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    throw std::runtime_error("the command line cannot be read as Unicode text");
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    throw std::runtime_error("the command line cannot be read");
  }
  std::vector<std::string> args;
  // Utf8 and push_back can throw, and the array must still be released with LocalFree.
  try {
    for (int i = 1; i < count; ++i) {
      args.push_back(Utf8(wide[i]));
    }
  } catch (...) {
    ::LocalFree(wide);
    throw;
  }
  ::LocalFree(wide);
  return args;
}

bool AsksForHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

}  // namespace tolvarn::tools
