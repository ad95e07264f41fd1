// tolvarn-demo-maps [--force] DIR: writes a complete demo set (location.txt, lev0.bmp to
// lev5.bmp) into DIR, so that the viewer has something to show without the game's own files.

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/game_facts.h"
#include "catalogue/utf8_path.h"
#include "tolvarn_version.h"
#include "tools/console/program_arguments.h"
#include "tools/console/standard_stream.h"
#include "tools/demo_maps/demo_maps.h"

namespace tolvarn::tools {
namespace {

constexpr int kFailedStatus = 1;
constexpr int kUsageStatus = 2;

constexpr std::string_view kSynopsis =
    "Usage: tolvarn-demo-maps [--force] DIR\n"
    "       tolvarn-demo-maps --help | --version\n";

std::string Description() {
  const std::string last = std::to_string(kLevelCount - 1);
  return "Writes location.txt and lev0.bmp to lev" + last +
         ".bmp into DIR, making DIR if needed.\n"
         "The set is written whole beside DIR's files first and moved in only when all of it\n"
         "is written, so a failure or an interrupt leaves DIR as it was.\n"
         "A folder that already holds any of these files is left alone unless --force\n"
         "is given; a symbolic link at any of the names is never replaced.\n"
         "Exit status: 0 written, 1 refused or failed (the reason on standard error),\n"
         "2 bad arguments.\n";
}

struct Console {
  StandardStream out{StandardStream::Which::Output};
  StandardStream err{StandardStream::Which::Error};
};

// Flushes standard output first, so that where both streams go to one terminal or log the message
// comes after what was printed before it.
void Say(Console& console, const std::string& text) {
  console.out.flush();
  console.err.writeReportLine("tolvarn-demo-maps: " + text);
}

int UsageError(Console& console, const std::string& reason) {
  Say(console, reason);
  console.err.write(std::string(kSynopsis));
  return kUsageStatus;
}

// Goes through the arguments twice. The first pass looks for help and version alone, so that they
// win over a mistake elsewhere: "a b --version" prints the version and returns 0, though two
// folders are an error.
int Run(Console& console, const std::vector<std::string>& args) {
  bool force = false;
  std::vector<std::string> folders;
  for (const std::string& arg : args) {
    if (AsksForHelp(arg)) {
      console.out.write(std::string(kSynopsis) + Description());
      return 0;
    }
    if (arg == "--version") {
      console.out.write("tolvarn-demo-maps " + std::string(kVersion) + '\n');
      return 0;
    }
  }
  for (const std::string& arg : args) {
    // An option is never taken for a folder name: "--out" must not become a folder of maps.
    if (arg == "--force") {
      force = true;
    } else if (arg.size() > 1 && arg.front() == '-') {
      // A lone "-" has size 1 and so counts as a folder name; a folder whose name starts with a
      // dash has to be given as "./-maps".
      return UsageError(console, "unknown option \"" + arg + "\"");
    } else {
      folders.push_back(arg);
    }
  }
  // An empty first argument, as an unset shell variable in quotes gives, counts as no folder at
  // all.
  if (folders.empty() || folders.front().empty()) {
    return UsageError(console, "no folder DIR given");
  }
  if (folders.size() > 1) {
    return UsageError(console, "one folder DIR at most");
  }
  const std::filesystem::path dir = PathFromUtf8(folders.front());
  try {
    demo::WriteDemoSet(dir, force);
  } catch (const std::exception& e) {
    Say(console, e.what());
    return kFailedStatus;
  }
  // The folder is shown absolute, with "." and ".." folded away, so that a relative DIR still
  // tells where the files went.
  console.out.writeFromFile("tolvarn-demo-maps: wrote location.txt and lev0.bmp to lev" +
                            std::to_string(kLevelCount - 1) + ".bmp into " +
                            Utf8FromPath(std::filesystem::absolute(dir).lexically_normal()) + '\n');
  return 0;
}

// Starts from the failed status, so an exception from Run or from reading the arguments ends in
// status 1. Standard output is closed before standard error because a failure to write it has to
// be reported there; it makes the status 1 even when the set was written. A failure of standard
// error itself shows in the status alone.
int Main(int argc, char** argv) {
  Console console;
  int status = kFailedStatus;
  try {
    status = Run(console, ProgramArguments(argc, argv));
  } catch (const std::exception& e) {
    Say(console, e.what());
  }
  if (!console.out.close()) {
    Say(console,
        "cannot write " + std::string(console.out.name()) + ": " + console.out.failureReason());
    status = kFailedStatus;
  }
  if (!console.err.close()) {
    status = kFailedStatus;
  }
  return status;
}

}  // namespace
}  // namespace tolvarn::tools

int main(int argc, char** argv) { return tolvarn::tools::Main(argc, argv); }
