#include "catalogue/location_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "catalogue/fatal_error.h"
#include "catalogue/text_encoding.h"

namespace tolvarn {

namespace {

const std::string kEmptyName;

void CheckLevel(int level) {
  if (level < 0 || level >= kLevelCount) {
    throw FatalError(ErrorKind::IndexOutOfRange, "location table: level " + std::to_string(level) +
                                                     " is outside 0 to " +
                                                     std::to_string(kLevelCount - 1));
  }
}

void CheckEntry(int level, int entry) {
  CheckLevel(level);
  if (entry < 0 || entry >= kLevelCapacity) {
    throw FatalError(ErrorKind::IndexOutOfRange, "location table: entry " + std::to_string(entry) +
                                                     " of level " + std::to_string(level) +
                                                     " is outside 0 to " +
                                                     std::to_string(kLevelCapacity - 1));
  }
}

}  // namespace

LocationTable::LocationTable() : levels_(kLevelCount) {}

const LocationTable::Level& LocationTable::level(int index) const {
  CheckLevel(index);
  return levels_[static_cast<std::size_t>(index)];
}

std::int16_t LocationTable::locCount(int level) const { return this->level(level).count; }

LocationRect LocationTable::locRect(int level, int entry) const {
  CheckEntry(level, entry);
  const Level& l = this->level(level);
  const auto i = static_cast<std::size_t>(entry);
  return {l.x1[i], l.y1[i], l.x2[i], l.y2[i]};
}

const std::string& LocationTable::locName(int level, int entry) const {
  CheckEntry(level, entry);
  const Level& l = this->level(level);
  return entry < l.count ? l.name[static_cast<std::size_t>(entry)] : kEmptyName;
}

std::int32_t LocationTable::locLine(int level, int entry) const {
  CheckEntry(level, entry);
  return this->level(level).line[static_cast<std::size_t>(entry)];
}

LevelBounds LocationTable::bounds(int level) const {
  const Level& l = this->level(level);
  return {l.x1.data(), l.y1.data(), l.x2.data(), l.y2.data(), l.count};
}

namespace {

constexpr int kEnd = -1;

// Bytes of the location file, one at a time, from memory or from an open file read in
// chunks, so that nothing after the end marker is ever read. Counts lines as it goes:
// CR LF, a lone LF and a lone CR each end one line.
class ByteSource {
 public:
  ByteSource(std::string_view bytes, std::string_view fileName)
      : next_(bytes.data()), end_(bytes.data() + bytes.size()), fileName_(fileName) {}
  ByteSource(std::FILE* file, std::string_view fileName) : file_(file), fileName_(fileName) {}

  int peek() {
    if (next_ == end_ && !Refill()) {
      return kEnd;
    }
    return static_cast<unsigned char>(*next_);
  }

  void advance() { ++next_; }

  bool atEnd() { return peek() == kEnd; }

  // Consumes a line end if one stands here; true if it did.
  bool takeLineEnd() {
    const int c = peek();
    if (c == '\n') {
      advance();
    } else if (c == '\r') {
      advance();
      if (peek() == '\n') {
        advance();
      }
    } else {
      return false;
    }
    ++line_;
    return true;
  }

  std::int32_t line() const { return line_; }
  std::string_view fileName() const { return fileName_; }

 private:
  bool Refill() {
    if (file_ == nullptr) {
      return false;
    }
    if (!buffer_) {
      buffer_ = std::make_unique<char[]>(kChunk);
    }
    const std::size_t got = std::fread(buffer_.get(), 1, kChunk, file_);
    if (got == 0) {
      if (std::ferror(file_) != 0) {
        throw FatalError(ErrorKind::CannotOpenFile,
                         std::string(fileName_) + ": reading failed after line " +
                             std::to_string(line_) + " (" + std::strerror(errno) + ")");
      }
      file_ = nullptr;
      return false;
    }
    next_ = buffer_.get();
    end_ = next_ + got;
    return true;
  }

  static constexpr std::size_t kChunk = 64 * 1024;

  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::string_view fileName_;
  std::int32_t line_ = 1;
};

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

// Quoted for a report: decoded, and cut short if long.
std::string Quoted(std::string_view raw) {
  constexpr std::size_t kShown = 40;
  std::string text = DecodeWindows1252(raw.substr(0, kShown));
  return "\"" + text + (raw.size() > kShown ? "...\"" : "\"");
}

}  // namespace

// The one parser of location files, used by all three entry points.
class LocationLoader {
 public:
  LocationLoader(LocationTable& table, ByteSource& source) : table_(table), in_(source) {}

  void Run() {
    while (!in_.atEnd()) {
      const std::int32_t recordLine = StartOfField();
      const Number level = ReadNumber("level", recordLine);
      // The marker is recognised on the value as read, before any conversion.
      if (level.negative && level.magnitude == 1) {
        return;
      }
      const int index = CheckedLevel(level);
      LocationTable::Level& target = table_.levels_[static_cast<std::size_t>(index)];
      if (target.count >= kLevelCapacity) {
        Fail(ErrorKind::IndexOutOfRange, fieldLine_, "level",
             "level " + std::to_string(index) + " already holds " + std::to_string(kLevelCapacity) +
                 " entries, the most it can hold");
      }
      const auto n = static_cast<std::size_t>(target.count);
      target.x1[n] = ReadCoordinate("x1", recordLine);
      target.y1[n] = ReadCoordinate("y1", recordLine);
      target.x2[n] = ReadCoordinate("x2", recordLine);
      target.y2[n] = ReadCoordinate("y2", recordLine);
      target.name.push_back(ReadName(recordLine));
      target.line[n] = recordLine;
      ++target.count;
    }
  }

 private:
  struct Number {
    bool negative = false;
    // Saturated well above any accepted value, so that long digit strings stay defined.
    std::int64_t magnitude = 0;
    std::string text;
  };

  // Skips the blanks before a field; returns the line on which the field stands.
  std::int32_t StartOfField() {
    while (IsBlank(in_.peek())) {
      in_.advance();
    }
    return in_.line();
  }

  [[noreturn]] void Fail(ErrorKind kind, std::int32_t line, std::string_view field,
                         const std::string& reason) const {
    throw FatalError(kind, std::string(in_.fileName()) + ", line " + std::to_string(line) +
                               ", field " + std::string(field) + ": " + reason);
  }

  // True when nothing but blanks and line ends is left; consumes them.
  bool OnlyBlankLinesLeft() {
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

  // A field: blanks, a whole decimal number with an optional minus sign, blanks, then a
  // comma, a line end or the end of the file, which is consumed with it.
  Number ReadNumber(std::string_view field, std::int32_t recordLine) {
    StartOfField();
    fieldLine_ = in_.line();
    if (in_.atEnd()) {
      Fail(ErrorKind::ReadPastEndOfFile, fieldLine_, field,
           EndInsideRecord(field, recordLine, "where a number is due"));
    }
    std::string raw;
    for (int c = in_.peek(); c != kEnd && c != ',' && !IsLineEnd(c); c = in_.peek()) {
      raw.push_back(static_cast<char>(c));
      in_.advance();
    }
    const bool endedByComma = in_.peek() == ',';
    if (endedByComma) {
      in_.advance();
    } else {
      in_.takeLineEnd();
    }
    while (!raw.empty() && IsBlank(static_cast<unsigned char>(raw.back()))) {
      raw.pop_back();
    }
    if (raw.empty()) {
      // An empty field with nothing of substance after it: the read has run out of file.
      if (!endedByComma && OnlyBlankLinesLeft()) {
        Fail(ErrorKind::ReadPastEndOfFile, fieldLine_, field,
             EndInsideRecord(field, recordLine, "where a number is due"));
      }
      Fail(ErrorKind::TypeMismatch, fieldLine_, field,
           "the field is empty where a whole decimal number is due");
    }
    Number number;
    std::size_t i = 0;
    if (raw[0] == '-') {
      number.negative = true;
      i = 1;
    }
    if (i == raw.size()) {
      Fail(ErrorKind::TypeMismatch, fieldLine_, field,
           Quoted(raw) + " is not a whole decimal number");
    }
    for (; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c < '0' || c > '9') {
        Fail(ErrorKind::TypeMismatch, fieldLine_, field,
             Quoted(raw) + " is not a whole decimal number");
      }
      constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
      number.magnitude = std::min(kSaturated, number.magnitude * 10 + (c - '0'));
    }
    number.text = std::move(raw);
    return number;
  }

  std::string EndInsideRecord(std::string_view field, std::int32_t recordLine,
                              std::string_view what) const {
    if (field == "level") {
      return "the file ends " + std::string(what) +
             "; an empty line after the last record is the likely cause";
    }
    return "the file ends " + std::string(what) + ", inside the record that begins on line " +
           std::to_string(recordLine);
  }

  int CheckedLevel(const Number& level) const {
    if ((level.negative && level.magnitude != 0) || level.magnitude >= kLevelCount) {
      Fail(ErrorKind::IndexOutOfRange, fieldLine_, "level",
           level.text + " is outside 0 to " + std::to_string(kLevelCount - 1));
    }
    return static_cast<int>(level.magnitude);
  }

  std::int16_t ReadCoordinate(std::string_view field, std::int32_t recordLine) {
    const Number number = ReadNumber(field, recordLine);
    const std::int64_t value = number.negative ? -number.magnitude : number.magnitude;
    if (value < INT16_MIN || value > INT16_MAX) {
      Fail(ErrorKind::Overflow, fieldLine_, field, number.text + " is outside -32768 to 32767");
    }
    return static_cast<std::int16_t>(value);
  }

  // The rest of the line, verbatim, without its line end.
  std::string ReadName(std::int32_t recordLine) {
    if (in_.atEnd()) {
      Fail(ErrorKind::ReadPastEndOfFile, in_.line(), "name",
           EndInsideRecord("name", recordLine, "before the name"));
    }
    std::string raw;
    for (int c = in_.peek(); c != kEnd && !IsLineEnd(c); c = in_.peek()) {
      raw.push_back(static_cast<char>(c));
      in_.advance();
    }
    in_.takeLineEnd();
    return DecodeWindows1252(raw);
  }

  LocationTable& table_;
  ByteSource& in_;
  std::int32_t fieldLine_ = 1;
};

void LoadLocationsFromBytes(LocationTable& table, std::string_view bytes,
                            std::string_view fileName) {
  ByteSource source(bytes, fileName);
  LocationLoader(table, source).Run();
}

void LoadLocationsFromFile(LocationTable& table, const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    throw FatalError(ErrorKind::FileNotFound, name + ": there is no such file");
  }
  if (status.type() == std::filesystem::file_type::directory) {
    throw FatalError(ErrorKind::CannotOpenFile, name + ": this is a folder, not a file");
  }
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) {
    const int cause = errno;
    if (cause == ENOENT) {
      throw FatalError(ErrorKind::FileNotFound, name + ": there is no such file");
    }
    throw FatalError(ErrorKind::CannotOpenFile,
                     name + ": it cannot be opened for reading" +
                         (cause != 0 ? " (" + std::string(std::strerror(cause)) + ")" : ""));
  }
  ByteSource source(file.get(), name);
  LocationLoader(table, source).Run();
}

void LoadLocations(LocationTable& table) { LoadLocationsFromFile(table, "location.txt"); }

}  // namespace tolvarn
