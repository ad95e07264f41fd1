#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tolvarn::app {

// What the command line asks of the viewer. It takes no arguments of its own: only
// --version and --help are answered; anything else is refused before the toolkit starts, so
// that no toolkit option (-display, -platform, ...) changes what the viewer does.
struct CommandLine {
  enum class Action { Run, Version, Help, Refuse };
  Action action = Action::Run;
  // Version and Help: the text for standard output. Refuse: the reason and the usage line
  // for standard error.
  std::string text;
};

inline constexpr int kUsageStatus = 2;

// arguments: the program's arguments after its name.
CommandLine ReadCommandLine(std::span<const std::string_view> arguments);

}  // namespace tolvarn::app
