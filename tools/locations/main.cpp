// tolvarn-locations: checks a location list and looks up map points in it, with the same
// loader, lookup, texts and failure reports as the viewer.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/area_lookup.h"
#include "catalogue/fatal_error.h"
#include "catalogue/game_facts.h"
#include "catalogue/location_table.h"
#include "tools/locations/location_check.h"

namespace tolvarn::tools {
namespace {

constexpr int kUsageStatus = 2;
constexpr int kFatalStatus = 1;
constexpr int kStrictWarningStatus = 2;

constexpr std::string_view kSynopsis =
    "Usage: tolvarn-locations check [--strict] [FILE]\n"
    "       tolvarn-locations lookup [--file FILE] [LEVEL X Y]\n"
    "       tolvarn-locations --help\n";

constexpr std::string_view kDescription =
    "check   loads a location list (FILE, else location.txt in the working directory),\n"
    "        prints the number of entries of each level, then one warning a line for\n"
    "        each entry that can never match, that earlier entries of its level wholly\n"
    "        cover, or that lies wholly outside its level's map. Exit status 0, or 2\n"
    "        with --strict when there is a warning.\n"
    "lookup  prints the status text for map point (X, Y) on LEVEL (0 to 5), as the\n"
    "        viewer shows it. Without LEVEL X Y it reads lines \"LEVEL X Y\" from\n"
    "        standard input and prints one status text for each.\n"
    "\n"
    "A list that fails to load is reported on standard error, exit status 1.\n"
    "Bad arguments give this message on standard error, exit status 2.\n";

// Bad arguments: the reason and the usage on standard error.
struct UsageError {
  std::string reason;
};

// The viewer's report line: the kind, then the detail, on one line.
int ReportFatal(const FatalError& error) {
  std::cout.flush();
  for (const char* c = error.what(); *c != '\0'; ++c) {
    std::fputc(*c == '\n' || *c == '\r' ? ' ' : *c, stderr);
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return kFatalStatus;
}

LocationTable Load(const std::optional<std::string>& file) {
  LocationTable table;
  if (file) {
    LoadLocationsFromFile(table, *file);
  } else {
    LoadLocations(table);
  }
  return table;
}

std::int16_t ParseLevel(std::string_view text) {
  int level = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (error != std::errc() || end != text.data() + text.size() || level < 0 ||
      level >= kLevelCount) {
    throw UsageError{"the level must be a whole number from 0 to 5, not \"" + std::string(text) +
                     "\""};
  }
  return static_cast<std::int16_t>(level);
}

// A decimal number read straight into single precision, as the viewer holds map points.
float ParseCoordinate(std::string_view text, std::string_view which) {
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError{std::string(which) + " must be a decimal number, not \"" + std::string(text) +
                     "\""};
  }
  return value;
}

std::string StatusText(const LocationTable& table, std::string_view levelText,
                       std::string_view xText, std::string_view yText) {
  const std::int16_t level = ParseLevel(levelText);
  const float x = ParseCoordinate(xText, "X");
  const float y = ParseCoordinate(yText, "Y");
  return BuildStatusText(FindAreaName(table, level, x, y), MapToTile(x, kPixelsPerTile),
                         MapToTile(y, kPixelsPerTile), level);
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      ++i;
    }
    if (i > start) {
      words.push_back(line.substr(start, i - start));
    }
  }
  return words;
}

int Check(const std::vector<std::string_view>& args) {
  bool strict = false;
  std::optional<std::string> file;
  for (const std::string_view arg : args) {
    if (arg == "--strict") {
      strict = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option \"" + std::string(arg) + "\" for check"};
    } else if (file) {
      throw UsageError{"check takes one FILE at most"};
    } else {
      file = std::string(arg);
    }
  }
  const LocationTable table = Load(file);
  for (int level = 0; level < kLevelCount; ++level) {
    const int count = table.locCount(level);
    std::cout << "level " << level << ": " << count << (count == 1 ? " entry\n" : " entries\n");
  }
  const std::vector<Warning> warnings = CheckTable(table);
  for (const Warning& warning : warnings) {
    std::cout << warning.text << '\n';
  }
  std::cout.flush();
  return strict && !warnings.empty() ? kStrictWarningStatus : 0;
}

int Lookup(const std::vector<std::string_view>& args) {
  std::optional<std::string> file;
  std::vector<std::string_view> point;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A negative coordinate such as -3.5 is a value, not an option.
    const bool option =
        arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9') && arg[1] != '.';
    if (arg == "--file") {
      if (i + 1 == args.size()) {
        throw UsageError{"--file needs a FILE"};
      }
      file = std::string(args[++i]);
    } else if (option) {
      throw UsageError{"unknown option \"" + std::string(arg) + "\" for lookup"};
    } else {
      point.push_back(arg);
    }
  }
  if (!point.empty() && point.size() != 3) {
    throw UsageError{"lookup takes LEVEL X Y, or nothing to read them from standard input"};
  }
  if (point.size() == 3) {
    // Arguments are checked before the list is loaded.
    ParseLevel(point[0]);
    ParseCoordinate(point[1], "X");
    ParseCoordinate(point[2], "Y");
    const LocationTable table = Load(file);
    std::cout << StatusText(table, point[0], point[1], point[2]) << '\n';
    std::cout.flush();
    return 0;
  }
  const LocationTable table = Load(file);
  std::string line;
  for (long number = 1; std::getline(std::cin, line); ++number) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const std::vector<std::string_view> words = Words(line);
    try {
      if (words.size() != 3) {
        throw UsageError{"a line must hold LEVEL X Y"};
      }
      std::cout << StatusText(table, words[0], words[1], words[2]) << '\n';
    } catch (const UsageError& error) {
      throw UsageError{"standard input, line " + std::to_string(number) + ": " + error.reason};
    }
    // Flushed whenever no more input is waiting, so that a script that writes one line
    // and waits for its answer gets it.
    if (std::cin.rdbuf()->in_avail() <= 0) {
      std::cout.flush();
    }
  }
  std::cout.flush();
  return 0;
}

int Run(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) {
    throw UsageError{"a command is due"};
  }
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kSynopsis << '\n' << kDescription;
      return 0;
    }
  }
  const std::string_view command = args.front();
  args.erase(args.begin());
  if (command == "check") {
    return Check(args);
  }
  if (command == "lookup") {
    return Lookup(args);
  }
  throw UsageError{"unknown command \"" + std::string(command) + "\""};
}

}  // namespace
}  // namespace tolvarn::tools

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    return tolvarn::tools::Run(argc, argv);
  } catch (const tolvarn::tools::UsageError& error) {
    std::cout.flush();
    std::cerr << "tolvarn-locations: " << error.reason << '\n' << tolvarn::tools::kSynopsis;
    return tolvarn::tools::kUsageStatus;
  } catch (const tolvarn::FatalError& error) {
    return tolvarn::tools::ReportFatal(error);
  } catch (const std::bad_alloc&) {
    return tolvarn::tools::ReportFatal(
        tolvarn::FatalError(tolvarn::ErrorKind::OutOfMemory, "while loading the location list"));
  }
}
