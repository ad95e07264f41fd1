// tolvarn-locations: checks a location list and looks up map points in it, with the same
// loader, lookup, texts and failure reports as the viewer.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalogue/area_lookup.h"
#include "catalogue/fatal_error.h"
#include "catalogue/game_facts.h"
#include "catalogue/input_file.h"
#include "catalogue/location_loader.h"
#include "catalogue/location_table.h"
#include "catalogue/readout_text.h"
#include "catalogue/report_line.h"
#include "tolvarn_version.h"
#include "tools/locations/encoding_sniffer.h"
#include "tools/locations/location_check.h"

namespace tolvarn::tools {
namespace {

constexpr int kFatalStatus = 1;  // a list that fails to load, or a bad line of a batch
constexpr int kUsageStatus = 2;
constexpr int kStrictWarningStatus = 3;

constexpr std::string_view kSynopsis =
    "Usage: tolvarn-locations check [--strict] [FILE]\n"
    "       tolvarn-locations lookup [--file FILE] [LEVEL X Y]\n"
    "       tolvarn-locations --help | --version\n";

constexpr std::string_view kDescription =
    "check   loads a location list (FILE, else location.txt in the working directory),\n"
    "        prints the number of entries of each level, then one warning a line for\n"
    "        each entry that can never match, that earlier entries of its level wholly\n"
    "        cover, that lies wholly outside its level's map or whose name is too long\n"
    "        to show whole, and a warning when the file looks like UTF-8 text (names\n"
    "        are read as Windows-1252).\n"
    "lookup  prints the status text for map point (X, Y) on LEVEL (0 to 5), as the\n"
    "        viewer shows it. Without LEVEL X Y it reads lines \"LEVEL X Y\" from\n"
    "        standard input and prints one status text for each; blank lines are\n"
    "        skipped, and a bad line is reported on standard error with its number.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  the list failed to load (reported on standard error), or a line of a\n"
    "     batch was bad\n"
    "  2  bad arguments (this message on standard error)\n"
    "  3  check --strict found a warning\n";

// Bad arguments: the reason and the usage on standard error.
struct UsageError {
  std::string reason;
};

// The viewer's report line: the kind, then the detail, on one line.
int ReportFatal(const FatalError& error) {
  std::cout.flush();
  WriteReportLine(error.what());
  return kFatalStatus;
}

// The first `limit` bytes of a list, opened the way the loader opens it.
EncodingSniffer SniffEncoding(const std::string& path, std::uint64_t limit) {
  EncodingSniffer sniffer;
  const InputFile file(path, path);
  std::vector<std::uint8_t> chunk(1 << 16);
  for (std::uint64_t offset = 0; offset < limit;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), limit - offset));
    std::error_code error;
    const std::size_t got = file.ReadUpTo(offset, std::span(chunk.data(), want), error);
    if (error) {
      throw FatalError(ErrorKind::CannotOpenFile, path + ": " + error.message());
    }
    sniffer.Feed(std::string_view(reinterpret_cast<const char*>(chunk.data()), got));
    if (got < want) {
      break;
    }
    offset += got;
  }
  return sniffer;
}

// Whether a list that failed to load begins with a byte-order mark; false when it cannot
// be read again, as the list's own report has already been given.
bool BeginsWithByteOrderMark(const std::string& path) {
  try {
    return SniffEncoding(path, 3).startsWithByteOrderMark();
  } catch (const FatalError&) {
    return false;
  }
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

// A decimal number read straight into single precision, as the viewer holds map points,
// and near enough to the map for its tile coordinate to be a 32-bit integer: a point the
// viewer can never be asked about is the caller's mistake, not a fault of the list.
float ParseCoordinate(std::string_view text, std::string_view which) {
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError{std::string(which) + " must be a decimal number, not \"" + std::string(text) +
                     "\""};
  }
  try {
    MapToTile(value, kPixelsPerTile);
  } catch (const FatalError&) {
    throw UsageError{std::string(which) + " is too large for a tile coordinate (" +
                     std::string(which) + " / " + std::to_string(kPixelsPerTile) +
                     " must fit in 32 bits), not \"" + std::string(text) + "\""};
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
  const std::string name = file.value_or("location.txt");
  LocationTable table;
  try {
    table = Load(file);
  } catch (const FatalError& error) {
    ReportFatal(error);
    // The mark stands before the first level, so such a list never loads.
    if (error.kind() != ErrorKind::FileNotFound && error.kind() != ErrorKind::CannotOpenFile &&
        BeginsWithByteOrderMark(name)) {
      std::cerr << "tolvarn-locations: " << name
                << " begins with a UTF-8 byte-order mark; save it as Windows-1252 text, "
                   "without the mark\n";
    }
    return kFatalStatus;
  }
  for (int level = 0; level < kLevelCount; ++level) {
    const int count = table.locCount(level);
    std::cout << "level " << level << ": " << count << (count == 1 ? " entry\n" : " entries\n");
  }
  const EncodingSniffer encoding = SniffEncoding(name, std::numeric_limits<std::uint64_t>::max());
  if (encoding.looksLikeUtf8()) {
    std::cout << "warning: " << name << " looks like UTF-8 text (from line "
              << encoding.firstNonAsciiLine()
              << " on), but names are read as Windows-1252, so their letters beyond ASCII "
                 "show wrong; save it as Windows-1252\n";
  }
  const std::vector<Warning> warnings = CheckTable(table);
  for (const Warning& warning : warnings) {
    std::cout << warning.text << '\n';
  }
  std::cout.flush();
  const bool warned = !warnings.empty() || encoding.looksLikeUtf8();
  return strict && warned ? kStrictWarningStatus : 0;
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
  bool anyBad = false;
  std::string line;
  for (std::int64_t number = 1; std::getline(std::cin, line); ++number) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
      continue;
    }
    try {
      if (words.size() != 3) {
        throw UsageError{"a line must hold LEVEL X Y"};
      }
      std::cout << StatusText(table, words[0], words[1], words[2]) << '\n';
    } catch (const UsageError& error) {
      // The answers so far first, so that on a terminal the report follows them.
      std::cout.flush();
      std::cerr << "tolvarn-locations: standard input, line " << number << ": " << error.reason
                << '\n';
      anyBad = true;
    }
    // Flushed whenever no more input is waiting: a script that writes one line and waits
    // for its answer gets it, and a file of points is answered in large writes.
    if (std::cin.rdbuf()->in_avail() <= 0) {
      std::cout.flush();
    }
  }
  std::cout.flush();
  return anyBad ? kFatalStatus : 0;
}

int Run(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kSynopsis << '\n' << kDescription;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "tolvarn-locations " << kVersion << '\n';
      return 0;
    }
  }
  if (args.empty()) {
    throw UsageError{"no command given"};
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
  // Reading a line would otherwise flush the answers before it: one write for each point.
  std::cin.tie(nullptr);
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
