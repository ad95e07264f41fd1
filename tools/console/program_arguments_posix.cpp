/*
 * Copies argv past the program name; an argc of 0 gives an empty list.
 */
#include "tools/console/program_arguments.h"

namespace tolvarn::tools {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool AsksForHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

}  // namespace tolvarn::tools
