#include "catalogue/location_loader.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "catalogue/fatal_error.h"
#include "catalogue/game_facts.h"
#include "catalogue/input_file.h"
#include "catalogue/location_reader.h"
#include "catalogue/report_text.h"
#include "catalogue/text_encoding.h"
#include "catalogue/utf8_path.h"

namespace tolvarn {

namespace {

constexpr int kEnd = LocationReader::kEnd;

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// A field's bytes as a report quotes them: decoded, shortened and escaped.
std::string Quoted(std::string_view raw) { return QuotedValue(DecodeWindows1252(raw)); }

}  // namespace

// The one parser of location files, used by all three entry points.
class LocationLoader {
 public:
  LocationLoader(LocationTable& table, LocationReader& source) : table_(table), in_(source) {}

  void run() {
    try {
      readRecords();
    } catch (const std::bad_alloc&) {
      fail(ErrorKind::OutOfMemory, fieldLine_, field_, "no memory is left to hold the list");
    }
  }

 private:
  void readRecords() {
    while (!in_.atEnd()) {
      const std::int64_t recordLine = startOfField();
      const Number level = readNumber("level", recordLine);
      // The marker is recognised on the value as read, before any conversion.
      if (level.negative && level.magnitude == 1) {
        return;
      }
      const int index = checkedLevel(level);
      LocationTable::Level& target = table_.levels_[static_cast<std::size_t>(index)];
      if (target.count >= kLevelCapacity) {
        fail(ErrorKind::IndexOutOfRange, fieldLine_, "level",
             "level " + std::to_string(index) + " already holds " + std::to_string(kLevelCapacity) +
                 " entries, the most it can hold");
      }
      const auto n = static_cast<std::size_t>(target.count);
      // Room for the level's names at once: no name is moved, nor its memory held twice,
      // as the level fills.
      target.name.reserve(kLevelCapacity);
      target.x1[n] = readCoordinate("x1", recordLine);
      target.y1[n] = readCoordinate("y1", recordLine);
      target.x2[n] = readCoordinate("x2", recordLine);
      target.y2[n] = readCoordinate("y2", recordLine);
      std::int64_t nameLength = 0;
      target.name.push_back(readName(recordLine, nameLength));
      target.nameLength[n] = nameLength;
      // Every field of a record ends by a comma or a single line end, so no record starts
      // beyond six lines a record: 6000 records stay far inside 32 bits.
      target.line[n] = static_cast<std::int32_t>(recordLine);
      ++target.count;
    }
  }

  struct Number {
    bool negative = false;
    // Saturated well above any accepted value, so that long digit strings stay defined.
    std::int64_t magnitude = 0;
    // The field as read, at most kKept bytes of it: enough for any report.
    std::string text;
    bool cut = false;
  };

  static constexpr std::size_t kKept = kReportValueLength + 1;

  static void keep(Number& number, int c) {
    if (number.text.size() < kKept) {
      number.text.push_back(static_cast<char>(c));
    } else {
      number.cut = true;
    }
  }

  // Skips the blanks before a field; returns the line on which the field stands.
  std::int64_t startOfField() {
    while (IsBlank(in_.peek())) {
      in_.advance();
    }
    return in_.line();
  }

  [[noreturn]] void fail(ErrorKind kind, std::int64_t line, std::string_view field,
                         const std::string& reason) const {
    throw FatalError(kind, std::string(in_.fileName()) + ", line " + std::to_string(line) +
                               ", field " + std::string(field) + ": " + reason);
  }

  // True when nothing but blanks and line ends is left; consumes them.
  bool onlyBlankLinesLeft() {
    for (;;) {
      const int c = in_.peek();
      if (c == kEnd) {
        return true;
      }
      if (IsBlank(c)) {
        in_.advance();
      } else if (!in_.takeLineEnd()) {
        return false;
      }
    }
  }

  // Reports a field that holds something other than a number. The report quotes the field
  // as read so far and what follows of it, up to its end or as much as a report shows,
  // whichever comes first; nothing beyond that is read.
  [[noreturn]] void failNotANumber(std::string_view field, Number& number) {
    for (int c = in_.peek(); c != kEnd && c != ',' && !IsLineEnd(c) && !number.cut;
         c = in_.peek()) {
      keep(number, c);
      in_.advance();
    }
    std::string_view shown = number.text;
    while (!number.cut && !shown.empty() && IsBlank(static_cast<unsigned char>(shown.back()))) {
      shown.remove_suffix(1);
    }
    fail(ErrorKind::TypeMismatch, fieldLine_, field,
         (number.cut ? Quoted(number.text) : Quoted(shown)) + " is not a whole decimal number");
  }

  // The run of digits from here on, a buffer at a time: a digit string of any length costs
  // a pass over it and no memory.
  void readDigits(Number& number) {
    constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
    for (std::string_view run = in_.buffered(); !run.empty(); run = in_.buffered()) {
      std::size_t i = 0;
      for (; i < run.size() && IsDigit(run[i]) && number.magnitude < kSaturated; ++i) {
        number.magnitude = std::min(kSaturated, number.magnitude * 10 + (run[i] - '0'));
        keep(number, run[i]);
      }
      // Saturated: only where the digits end matters now, and what a report keeps of them.
      const std::size_t saturatedAt = i;
      while (i < run.size() && IsDigit(run[i])) {
        ++i;
      }
      for (std::size_t k = saturatedAt; k < i && !number.cut; ++k) {
        keep(number, run[k]);
      }
      in_.skip(i);
      if (i < run.size()) {
        return;
      }
    }
  }

  // A field: blanks, a whole decimal number with an optional minus sign, blanks, then a
  // comma, a line end or the end of the file, which is consumed with it. Reading stops at
  // the first byte that cannot belong to such a field.
  Number readNumber(std::string_view field, std::int64_t recordLine) {
    field_ = field;
    startOfField();
    fieldLine_ = in_.line();
    if (in_.atEnd()) {
      fail(ErrorKind::ReadPastEndOfFile, fieldLine_, field,
           endInsideRecord(field, recordLine, "where a number is due"));
    }
    Number number;
    int c = in_.peek();
    if (c == ',' || IsLineEnd(c)) {
      const bool endedByComma = c == ',';
      if (endedByComma) {
        in_.advance();
      } else {
        in_.takeLineEnd();
      }
      // An empty field with nothing of substance after it: the read has run out of file.
      if (!endedByComma && onlyBlankLinesLeft()) {
        fail(ErrorKind::ReadPastEndOfFile, fieldLine_, field,
             endInsideRecord(field, recordLine, "where a number is due"));
      }
      fail(ErrorKind::TypeMismatch, fieldLine_, field,
           "the field is empty where a whole decimal number is due");
    }
    if (c == '-') {
      number.negative = true;
      keep(number, c);
      in_.advance();
      c = in_.peek();
    }
    if (!IsDigit(c)) {
      failNotANumber(field, number);
    }
    readDigits(number);
    c = in_.peek();
    const std::size_t digitsEnd = number.text.size();
    const bool digitsCut = number.cut;
    for (; IsBlank(c); c = in_.peek()) {
      keep(number, c);
      in_.advance();
    }
    if (c == ',') {
      in_.advance();
    } else if (IsLineEnd(c)) {
      in_.takeLineEnd();
    } else if (c != kEnd) {
      failNotANumber(field, number);
    }
    number.text.resize(digitsEnd);
    number.cut = digitsCut;
    return number;
  }

  std::string endInsideRecord(std::string_view field, std::int64_t recordLine,
                              std::string_view what) const {
    if (field == "level") {
      return "the file ends " + std::string(what) +
             "; an empty line after the last record is the likely cause";
    }
    return "the file ends " + std::string(what) + ", inside the record that begins on line " +
           std::to_string(recordLine);
  }

  int checkedLevel(const Number& level) const {
    if ((level.negative && level.magnitude != 0) || level.magnitude >= kLevelCount) {
      fail(ErrorKind::IndexOutOfRange, fieldLine_, "level",
           ReportValue(level.text) + " is outside 0 to " + std::to_string(kLevelCount - 1));
    }
    return static_cast<int>(level.magnitude);
  }

  std::int16_t readCoordinate(std::string_view field, std::int64_t recordLine) {
    const Number number = readNumber(field, recordLine);
    const std::int64_t value = number.negative ? -number.magnitude : number.magnitude;
    if (value < INT16_MIN || value > INT16_MAX) {
      fail(ErrorKind::Overflow, fieldLine_, field,
           ReportValue(number.text) + " is outside -32768 to 32767");
    }
    return static_cast<std::int16_t>(value);
  }

  // The rest of the line, verbatim, without its line end: its first kKeptNameLength
  // characters, and its whole length in `length`.
  std::string readName(std::int64_t recordLine, std::int64_t& length) {
    field_ = "name";
    fieldLine_ = in_.line();
    if (in_.atEnd()) {
      fail(ErrorKind::ReadPastEndOfFile, in_.line(), "name",
           endInsideRecord("name", recordLine, "before the name"));
    }
    std::string name;
    for (std::string_view run = in_.buffered(); !run.empty(); run = in_.buffered()) {
      std::size_t end = 0;
      while (end < run.size() && !IsLineEnd(run[end])) {
        ++end;
      }
      const auto kept = static_cast<std::size_t>(
          std::clamp<std::int64_t>(kKeptNameLength - length, 0, static_cast<std::int64_t>(end)));
      AppendWindows1252(name, run.substr(0, kept));
      length += static_cast<std::int64_t>(end);
      in_.skip(end);
      if (end < run.size()) {
        break;
      }
    }
    in_.takeLineEnd();
    return name;
  }

  LocationTable& table_;
  LocationReader& in_;
  std::int64_t fieldLine_ = 1;
  std::string_view field_ = "level";
};

void LoadLocationsFromBytes(LocationTable& table, std::string_view bytes,
                            std::string_view fileName) {
  LocationReader source(bytes, fileName);
  LocationLoader(table, source).run();
}

void LoadLocationsFromFile(LocationTable& table, const std::filesystem::path& path) {
  const std::string name = Utf8FromPath(path);
  const InputFile file(path, name);
  LocationReader source(file, name);
  LocationLoader(table, source).run();
}

void LoadLocationsFromOpenFile(LocationTable& table, const InputFile& file,
                               std::size_t pieceBytes) {
  LocationReader source(file, file.name(), pieceBytes);
  LocationLoader(table, source).run();
}

void LoadLocations(LocationTable& table) {
  LoadLocationsFromFile(table, PathFromUtf8(kLocationFileName));
}

}  // namespace tolvarn
