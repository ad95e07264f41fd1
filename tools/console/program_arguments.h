#pragma once

#include <string>
#include <vector>

namespace tolvarn::tools {

// The program's arguments after its name, as UTF-8. On Windows they are read from the
// UTF-16 command line, so that names beyond the ANSI code page (地図.txt, a folder named
// "Maps – 2024") reach the program whole; elsewhere they are argv's bytes.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether `arg` asks for the help text: --help and -h, and /? on Windows.
bool AsksForHelp(const std::string& arg);

}  // namespace tolvarn::tools
