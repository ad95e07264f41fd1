// Feeds arbitrary bytes to the location list loader. Besides the sanitizers' findings it
// stops on a loader from memory and one from a real file read a byte at a time (so that
// every byte is a refill boundary) that disagree on the table or the report; on a report
// of another kind than the loader's four, or whose line or field is off; on a level above
// 1000 entries, a name holding a line end or longer than the table keeps; on a report line
// with a control character; and on an area lookup that differs from a plain first-match scan.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/area_lookup.h"
#include "catalogue/fatal_error.h"
#include "catalogue/game_facts.h"
#include "catalogue/input_file.h"
#include "catalogue/location_loader.h"
#include "catalogue/location_table.h"
#include "catalogue/report_line.h"

namespace {

using tolvarn::ErrorKind;
using tolvarn::FatalError;
using tolvarn::kLevelCapacity;
using tolvarn::kLevelCount;
using tolvarn::LocationTable;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "location_fuzzer: %s: %s\n", what, detail.c_str());
  std::abort();
}

// A load's outcome: the table as far as it was filled, and the report if it failed.
struct Outcome {
  LocationTable table;
  std::optional<ErrorKind> kind;
  std::string report;
};

template <typename Load>
Outcome Run(Load load) {
  Outcome outcome;
  try {
    load(outcome.table);
  } catch (const FatalError& error) {
    outcome.kind = error.kind();
    outcome.report = error.what();
  }
  return outcome;
}

// One file for the whole run, rewritten for each input.
const std::filesystem::path& FilePath() {
  static const std::filesystem::path path = [] {
    std::atexit([] { std::remove(FilePath().c_str()); });
    return std::filesystem::temp_directory_path() /
           ("tolvarn-location-fuzzer-" + std::to_string(::getpid()) + ".txt");
  }();
  return path;
}

void WriteFile(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(FilePath().c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    Fail("cannot write the input's file", FilePath().string());
  }
}

void CompareTables(const LocationTable& a, const LocationTable& b) {
  for (int level = 0; level < kLevelCount; ++level) {
    if (a.locCount(level) != b.locCount(level)) {
      Fail("the counts differ", "level " + std::to_string(level));
    }
    for (int i = 0; i < a.locCount(level); ++i) {
      const tolvarn::LocationRect ra = a.locRect(level, i);
      const tolvarn::LocationRect rb = b.locRect(level, i);
      if (ra.x1 != rb.x1 || ra.y1 != rb.y1 || ra.x2 != rb.x2 || ra.y2 != rb.y2 ||
          a.locName(level, i) != b.locName(level, i) ||
          a.locNameLength(level, i) != b.locNameLength(level, i) ||
          a.locLine(level, i) != b.locLine(level, i)) {
        Fail("the entries differ",
             "level " + std::to_string(level) + ", entry " + std::to_string(i));
      }
    }
  }
}

// Lines of the input as the loader counts them: CR LF, a lone LF and a lone CR end one.
std::int64_t LineCount(std::string_view bytes) {
  std::int64_t lines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

void CheckTable(const LocationTable& table, std::int64_t lines) {
  for (int level = 0; level < kLevelCount; ++level) {
    const int count = table.locCount(level);
    if (count < 0 || count > kLevelCapacity) {
      Fail("a count outside 0 to 1000", std::to_string(count));
    }
    std::int32_t previous = 0;
    for (int i = 0; i < count; ++i) {
      const std::string& name = table.locName(level, i);
      if (name.find_first_of("\r\n") != std::string::npos) {
        Fail("a name holds a line end", "level " + std::to_string(level));
      }
      const std::int64_t length = table.locNameLength(level, i);
      const std::int64_t kept = std::min(length, tolvarn::kKeptNameLength);
      std::int64_t characters = 0;
      for (const char c : name) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
      }
      if (characters != kept) {
        Fail("a name is not its first characters",
             std::to_string(characters) + " of " + std::to_string(length));
      }
      const std::int32_t line = table.locLine(level, i);
      if (line <= previous || line > lines) {
        Fail("an entry's line is off", std::to_string(line));
      }
      previous = line;
    }
  }
}

void CheckReport(const Outcome& outcome, std::int64_t lines) {
  if (!outcome.kind) {
    return;
  }
  const ErrorKind kind = *outcome.kind;
  if (kind != ErrorKind::IndexOutOfRange && kind != ErrorKind::Overflow &&
      kind != ErrorKind::ReadPastEndOfFile && kind != ErrorKind::TypeMismatch) {
    Fail("a report of an unexpected kind", outcome.report);
  }
  // "<kind>: fuzz.txt, line N, field F: reason"
  const std::string_view report = outcome.report;
  const std::string_view where = ": fuzz.txt, line ";
  const std::size_t at = report.find(where);
  if (at == std::string_view::npos || report.substr(0, at) != tolvarn::KindText(kind)) {
    Fail("a report without the file", outcome.report);
  }
  std::size_t i = at + where.size();
  std::int64_t line = 0;
  for (; i < report.size() && report[i] >= '0' && report[i] <= '9' && line <= lines; ++i) {
    line = line * 10 + (report[i] - '0');
  }
  if (line < 1 || line > lines) {
    Fail("a report's line is off", outcome.report);
  }
  bool fieldFound = false;
  for (const std::string_view field : {"level", "x1", "y1", "x2", "y2", "name"}) {
    const std::string expected = ", field " + std::string(field) + ": ";
    if (report.substr(i, expected.size()) == expected && report.size() > i + expected.size()) {
      fieldFound = true;
    }
  }
  if (!fieldFound) {
    Fail("a report without its field and reason", outcome.report);
  }
  std::string written;
  tolvarn::WriteReportLine(
      outcome.report,
      [](std::string_view piece, void* out) noexcept {
        static_cast<std::string*>(out)->append(piece);
      },
      &written);
  for (std::size_t k = 0; k + 1 < written.size(); ++k) {
    const auto c = static_cast<unsigned char>(written[k]);
    const bool c1 = c == 0xC2 && static_cast<unsigned char>(written[k + 1]) >= 0x80 &&
                    static_cast<unsigned char>(written[k + 1]) < 0xA0;
    if (c < 0x20 || c == 0x7F || c1) {
      Fail("a control character in the report line", outcome.report);
    }
  }
  if (written.empty() || written.back() != '\n') {
    Fail("a report line without its line end", outcome.report);
  }
}

int PlainFirstMatch(const LocationTable& table, int level, float x, float y) {
  for (int i = 0; i < table.locCount(level); ++i) {
    const tolvarn::LocationRect r = table.locRect(level, i);
    if (r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2) {
      return i;
    }
  }
  return -1;
}

// Points at and about each rectangle's corners, the edges of the 16-bit range, and a few
// from the input's bytes.
void CheckLookup(const LocationTable& table, const std::uint8_t* data, std::size_t size) {
  for (int level = 0; level < kLevelCount; ++level) {
    if (table.locCount(level) == 0) {
      continue;
    }
    std::vector<std::pair<float, float>> points = {
        {0.0f, 0.0f}, {-0.5f, 3.0f}, {32767.5f, 0.0f}, {0.0f, -32768.5f}, {NAN, 0.0f}};
    for (int i = 0; i < table.locCount(level) && i < 8; ++i) {
      const tolvarn::LocationRect r = table.locRect(level, i);
      for (const float d : {-1.0f, -0.25f, 0.0f, 0.5f, 1.0f}) {
        for (const auto& [x, y] : {std::pair{r.x1, r.y1}, std::pair{r.x2, r.y2},
                                   std::pair{r.x1, r.y2}, std::pair{r.x2, r.y1}}) {
          points.emplace_back(static_cast<float>(x) + d, static_cast<float>(y) - d);
        }
      }
    }
    for (std::size_t k = 0; k + 4 <= size && k < 32; k += 4) {
      const int v = static_cast<std::int16_t>(data[k] | (data[k + 1] << 8));
      points.emplace_back(static_cast<float>(v) + static_cast<float>(data[k + 2]) / 256.0f,
                          static_cast<float>(v) - static_cast<float>(data[k + 3]) / 256.0f);
    }
    for (const auto& [x, y] : points) {
      const int found = tolvarn::FindAreaIndex(table, static_cast<std::int16_t>(level), x, y);
      if (found != PlainFirstMatch(table, level, x, y)) {
        Fail("the lookup differs from a plain scan",
             "level " + std::to_string(level) + " at " + std::to_string(x) + ", " +
                 std::to_string(y) + ": " + std::to_string(found));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Outcome fromMemory =
      Run([&](LocationTable& table) { tolvarn::LoadLocationsFromBytes(table, bytes, "fuzz.txt"); });
  WriteFile(data, size);
  const Outcome fromFile = Run([&](LocationTable& table) {
    const tolvarn::InputFile file(FilePath(), "fuzz.txt");
    tolvarn::LoadLocationsFromOpenFile(table, file, 1);
  });
  if (fromMemory.kind != fromFile.kind || fromMemory.report != fromFile.report) {
    Fail("memory and file disagree on the report", fromMemory.report + " / " + fromFile.report);
  }
  CompareTables(fromMemory.table, fromFile.table);
  const std::int64_t lines = LineCount(bytes);
  CheckTable(fromMemory.table, lines);
  CheckReport(fromMemory, lines);
  CheckLookup(fromMemory.table, data, size);
  return 0;
}
