/*
 * Turns the program's arguments into one action and the text that goes with it, and prints nothing
 * itself. The arguments are first all checked against the known ones, and only then is one of them
 * answered. The help text and the refusal share one usage line, so the two cannot drift apart.
 */
#include "app/command_line.h"

#include <string>

#include "catalogue/game_facts.h"
#include "catalogue/report_text.h"
#include "tolvarn_version.h"

namespace tolvarn::app {

namespace {

constexpr std::string_view kUsage = "Usage: tolvarn-viewer [--help | --version]\n";

std::string HelpText() {
  // Levels count from 0, so the last picture's number is one less than the count.
  const std::string lastLevel = std::to_string(kLevelCount - 1);
  return std::string(kUsage) +
         "\n"
         "Shows the maps of the game Tolvarn, one level at a time, and for the point\n"
         "under the mouse names the place there and gives the coordinates of the\n"
         "game's teleport command (the tile position in hexadecimal and the level):\n"
         "in the status line as the mouse moves, in a message box on a left click.\n"
         "The Level menu chooses the level.\n"
         "\n"
         "It reads its files from the working folder, the folder it is started in:\n"
         "  location.txt          the named areas of every level, read at start-up\n"
         "  lev0.bmp to lev" +
         lastLevel +
         ".bmp  one BMP picture per level, read when the level is shown\n"
         "It takes no other arguments, keeps no settings and writes no file.\n"
         "\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "Exit status: 0 when the window is closed, 1 after a report of a file that\n"
         "cannot be used, 2 for an argument other than these.\n";
}

bool IsHelp(std::string_view argument) {
#if defined(_WIN32)
  // The usual way to ask a Windows program for help.
  if (argument == "/?") {
    return true;
  }
#endif
  return argument == "--help";
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
  // The whole list is checked before anything is answered, so --help followed by an unknown
  // argument is refused; the message names the first unknown one.
  for (const std::string_view argument : arguments) {
    if (!IsHelp(argument) && argument != "--version") {
      return {CommandLine::Action::Refuse, "tolvarn-viewer: unknown argument " +
                                               QuotedValue(argument) + "\n" + std::string(kUsage)};
    }
  }
  if (arguments.empty()) {
    return {};
  }
  // Only known arguments are left here, and the first decides: --version --help prints the
  // version.
  if (IsHelp(arguments.front())) {
    return {CommandLine::Action::Help, HelpText()};
  }
  return {CommandLine::Action::Version, "tolvarn-viewer " + std::string(kVersion) + "\n"};
}

}  // namespace tolvarn::app
