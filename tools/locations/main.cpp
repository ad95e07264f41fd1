// tolvarn-locations: checks a location list and looks up map points in it, with the same
// loader, lookup, texts and failure reports as the viewer.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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
#include "catalogue/report_text.h"
#include "catalogue/utf8_path.h"
#include "tolvarn_version.h"
#include "tools/console/input_lines.h"
#include "tools/console/program_arguments.h"
#include "tools/console/standard_stream.h"
#include "tools/locations/encoding_sniffer.h"
#include "tools/locations/location_check.h"

namespace tolvarn::tools {
namespace {

constexpr int kFatalStatus = 1;  // a list that fails to load, or a bad line of a batch
constexpr int kUsageStatus = 2;
constexpr int kStrictWarningStatus = 3;

// The longest line of a batch: four times a point whose coordinates are written out to the
// last digit a single-precision number has (some 150 characters each). A longer line is no
// point; it is answered as bad and read past without being held.
constexpr std::size_t kLongestInputLine = 1024;

constexpr std::string_view kSynopsis =
    "Usage: tolvarn-locations check [--strict] [FILE]\n"
    "       tolvarn-locations lookup [--file FILE] [LEVEL X Y]\n"
    "       tolvarn-locations --help | --version\n";

std::string LevelRange() { return "0 to " + std::to_string(kLevelCount - 1); }

// The help text after the synopsis.
std::string Description() {
  return "check   loads a location list (FILE, else location.txt in the working directory),\n"
         "        prints the number of entries of each level, then one warning a line for\n"
         "        each entry that can never match, that earlier entries of its level wholly\n"
         "        cover, that lies wholly outside its level's map or whose name is too long\n"
         "        to show whole or that pushes the coordinates out of the status line at\n"
         "        the window's start-up size (761 pixels, about 108 characters at 7 pixels\n"
         "        a character), and a warning when the file looks like UTF-8 text (names\n"
         "        are read as Windows-1252).\n"
         "lookup  prints the status text for map point (X, Y) on LEVEL (" +
         LevelRange() +
         "), as the\n"
         "        viewer shows it. Without LEVEL X Y it reads lines \"LEVEL X Y\" or\n"
         "        \"LEVEL, X, Y\" from standard input and answers each with one line, in\n"
         "        order: the status text, which begins with \"[\", or for a bad line\n"
         "        \"error: standard input, line N: reason\", also reported on standard\n"
         "        error. Blank lines are skipped and get no answer; a line longer than\n"
         "        1024 bytes is bad.\n"
         "\n"
         "Names reach a terminal with control characters written as \\xNN; into a file or a\n"
         "pipe status texts and warnings hold the names as they are, as the viewer shows them.\n"
         "\n"
         "Exit status:\n"
         "  0  success\n"
         "  1  the list failed to load (reported on standard error), a line of a batch\n"
         "     was bad, or output was lost (a full disk, a closed stream)\n"
         "  2  bad arguments (this message on standard error)\n"
         "  3  check --strict found a warning\n";
}

// Bad arguments: the reason and the usage on standard error.
struct UsageError {
  std::string reason;
};

// The program's standard output and error.
struct Console {
  StandardStream out{StandardStream::Which::Output};
  StandardStream err{StandardStream::Which::Error};
};

// The viewer's report line: the kind, then the detail, on one line.
int ReportFatal(Console& console, const FatalError& error) {
  console.out.flush();
  console.err.writeReportLine(error.what());
  return kFatalStatus;
}

// A line of the program's own on standard error, escaped as a report line is.
void Say(Console& console, const std::string& text) {
  console.out.flush();
  console.err.writeReportLine("tolvarn-locations: " + text);
}

// The first `limit` bytes of a list, opened the way the loader opens it.
EncodingSniffer SniffEncoding(const std::string& path, std::uint64_t limit) {
  EncodingSniffer sniffer;
  const InputFile file(PathFromUtf8(path), path);
  std::vector<std::uint8_t> chunk(1 << 16);
  for (std::uint64_t offset = 0; offset < limit;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), limit - offset));
    std::error_code error;
    const std::size_t got = file.readUpTo(offset, std::span(chunk.data(), want), error);
    if (error) {
      throw FatalError(ErrorKind::CannotOpenFile, path + ": " + error.message());
    }
    sniffer.feed(std::string_view(reinterpret_cast<const char*>(chunk.data()), got));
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
    LoadLocationsFromFile(table, PathFromUtf8(*file));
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
    throw UsageError{"the level must be a whole number from " + LevelRange() + ", not \"" +
                     std::string(text) + "\""};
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

// The three fields of a batch line: LEVEL X Y apart by blanks, or the list's own form,
// apart by commas ("0, 5, 5"). Empty when the line is blank.
std::vector<std::string_view> Fields(std::string_view line) {
  if (line.find(',') == std::string_view::npos) {
    return Words(line);
  }
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = std::min(line.find(',', start), line.size());
    std::string_view field = line.substr(start, comma - start);
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) {
      field.remove_prefix(1);
    }
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) {
      field.remove_suffix(1);
    }
    fields.push_back(field);
    if (comma == line.size()) {
      return fields;
    }
    start = comma + 1;
  }
}

int Check(Console& console, const std::vector<std::string_view>& args) {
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
  const std::string name = file.value_or(std::string(kLocationFileName));
  LocationTable table;
  try {
    table = Load(file);
  } catch (const FatalError& error) {
    ReportFatal(console, error);
    // The mark stands before the first level, so such a list never loads.
    if (error.kind() != ErrorKind::FileNotFound && error.kind() != ErrorKind::CannotOpenFile &&
        BeginsWithByteOrderMark(name)) {
      Say(console, name +
                       " begins with a UTF-8 byte-order mark; save it as Windows-1252 text, "
                       "without the mark");
    }
    return kFatalStatus;
  }
  for (int level = 0; level < kLevelCount; ++level) {
    const int count = table.locCount(level);
    console.out.write("level " + std::to_string(level) + ": " + std::to_string(count) +
                      (count == 1 ? " entry\n" : " entries\n"));
  }
  const EncodingSniffer encoding = SniffEncoding(name, std::numeric_limits<std::uint64_t>::max());
  if (encoding.looksLikeUtf8()) {
    console.out.writeFromFile("warning: " + name + " looks like UTF-8 text (from line " +
                              std::to_string(encoding.firstNonAsciiLine()) +
                              " on), but names are read as Windows-1252, so their letters "
                              "beyond ASCII show wrong; save it as Windows-1252\n");
  }
  const std::vector<Warning> warnings = CheckTable(table);
  for (const Warning& warning : warnings) {
    console.out.writeFromFile(warning.text + '\n');
  }
  const bool warned = !warnings.empty() || encoding.looksLikeUtf8();
  return strict && warned ? kStrictWarningStatus : 0;
}

// A bad line of a batch: an error line in its place among the answers, so that the answers
// keep step with the lines, and the report on standard error.
void AnswerBadLine(Console& console, std::int64_t number, const std::string& reason) {
  const std::string text = "standard input, line " + std::to_string(number) + ": " + reason;
  console.out.write("error: " + EscapedText(text) + "\n");
  Say(console, text);
}

int Lookup(Console& console, const std::vector<std::string_view>& args) {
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
    console.out.writeFromFile(StatusText(table, point[0], point[1], point[2]) + '\n');
    return 0;
  }
  const LocationTable table = Load(file);
  bool anyBad = false;
  // The answers go out whenever the next read may wait: a script that writes one line and
  // waits for its answer gets it, and a file of points is answered in large writes.
  InputLines lines(
      kLongestInputLine, [](void* out) { static_cast<StandardStream*>(out)->flush(); },
      &console.out);
  std::string line;
  // Once the answers cannot be written, reading on would only lose more of them.
  while (!console.out.failed()) {
    InputLines::Result result = InputLines::Result::End;
    try {
      result = lines.next(line);
    } catch (const std::system_error& error) {
      Say(console, "standard input, after line " + std::to_string(lines.number()) +
                       ": reading failed (" + error.code().message() + ")");
      return kFatalStatus;
    }
    if (result == InputLines::Result::End) {
      break;
    }
    if (result == InputLines::Result::TooLong) {
      AnswerBadLine(console, lines.number(),
                    "the line is longer than " + std::to_string(kLongestInputLine) +
                        " bytes, longer than any point can be");
      anyBad = true;
      continue;
    }
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) {
      continue;
    }
    try {
      if (fields.size() != 3) {
        throw UsageError{"a line must hold LEVEL X Y"};
      }
      console.out.writeFromFile(StatusText(table, fields[0], fields[1], fields[2]) + '\n');
    } catch (const UsageError& error) {
      AnswerBadLine(console, lines.number(), error.reason);
      anyBad = true;
    }
  }
  return anyBad ? kFatalStatus : 0;
}

int Run(Console& console, const std::vector<std::string>& arguments) {
  std::vector<std::string_view> args(arguments.begin(), arguments.end());
  for (const std::string& arg : arguments) {
    if (AsksForHelp(arg)) {
      console.out.write(std::string(kSynopsis) + '\n' + Description());
      return 0;
    }
    if (arg == "--version") {
      console.out.write("tolvarn-locations " + std::string(kVersion) + '\n');
      return 0;
    }
  }
  if (args.empty()) {
    throw UsageError{"no command given"};
  }
  const std::string_view command = args.front();
  args.erase(args.begin());
  if (command == "check") {
    return Check(console, args);
  }
  if (command == "lookup") {
    return Lookup(console, args);
  }
  throw UsageError{"unknown command \"" + std::string(command) + "\""};
}

// Runs the program and closes its output: output that could not be written is an error,
// whatever the run gave.
int Main(int argc, char** argv) {
  Console console;
  int status = 0;
  try {
    status = Run(console, ProgramArguments(argc, argv));
  } catch (const UsageError& error) {
    Say(console, error.reason);
    console.err.write(std::string(kSynopsis));
    status = kUsageStatus;
  } catch (const FatalError& error) {
    status = ReportFatal(console, error);
  } catch (const std::bad_alloc&) {
    status =
        ReportFatal(console, FatalError(ErrorKind::OutOfMemory, "while loading the location list"));
  } catch (const std::exception& error) {
    Say(console, error.what());
    status = kFatalStatus;
  }
  if (!console.out.close()) {
    Say(console,
        "cannot write " + std::string(console.out.name()) + ": " + console.out.failureReason());
    status = kFatalStatus;
  }
  if (!console.err.close()) {
    status = kFatalStatus;
  }
  return status;
}

}  // namespace
}  // namespace tolvarn::tools

int main(int argc, char** argv) { return tolvarn::tools::Main(argc, argv); }
