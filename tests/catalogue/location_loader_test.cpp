/*
 * Checks that a location list becomes exactly the expected LocationTable, or fails with exactly
 * the expected FatalError. Two parameterised suites run tables of good and bad byte strings, and
 * single tests cover full levels, index checks and overlong names. The file tests take the load
 * from memory as their reference: they write the same bytes to disk, load them in chunks of
 * various sizes and compare the two tables through Entries and ExpectEntries. The remaining tests
 * cover the working directory and files that are missing, unreadable or fail while being read.
 */
#include "catalogue/location_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/fatal_error.h"
#include "catalogue/input_file.h"
#include "catalogue/location_table.h"

namespace tolvarn {
namespace {

namespace fs = std::filesystem;

// One stored entry copied out of the table, so that whole tables can be compared and written down
// as literals.
struct Entry {
  int level;
  LocationRect rect;
  std::string name;
  // The line on which the record begins, counted from 1, even when its numbers run over several
  // lines.
  std::int32_t line;
};

std::vector<Entry> Entries(const LocationTable& table) {
  std::vector<Entry> entries;
  for (int level = 0; level < kLevelCount; ++level) {
    for (int i = 0; i < table.locCount(level); ++i) {
      entries.push_back(
          {level, table.locRect(level, i), table.locName(level, i), table.locLine(level, i)});
    }
  }
  return entries;
}

void ExpectEntries(const LocationTable& table, const std::vector<Entry>& expected) {
  const std::vector<Entry> actual = Entries(table);
  // Stops before the loop indexes past a shorter list. ASSERT_EQ leaves only this helper, so the
  // calling test runs on after the failure.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(actual[i].level, expected[i].level);
    EXPECT_EQ(actual[i].rect.x1, expected[i].rect.x1);
    EXPECT_EQ(actual[i].rect.y1, expected[i].rect.y1);
    EXPECT_EQ(actual[i].rect.x2, expected[i].rect.x2);
    EXPECT_EQ(actual[i].rect.y2, expected[i].rect.y2);
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_EQ(actual[i].line, expected[i].line);
  }
}

// The outcome of a load that must fail: the report line, or a note that it loaded.
std::string FailureOf(std::string_view bytes) {
  // Each call starts from an empty table, so the outcome depends on `bytes` alone.
  LocationTable table;
  try {
    LoadLocationsFromBytes(table, bytes, "location.txt");
  } catch (const FatalError& error) {
    return error.what();
  }
  return "(loaded)";
}

TEST(LocationLoader, ExampleFileFillsLevelsInFileOrder) {
  LocationTable table;
  LoadLocationsFromBytes(table,
                         "0, 120, 340, 163, 391\r\nNorth gate\r\n2,100,100,160,180\r\nOld mine\r\n"
                         "0, 164, 340, 300, 420\r\nEast tower\r\n-1\r\n",
                         "location.txt");
  const std::int16_t counts[] = {2, 0, 1, 0, 0, 0};
  for (int level = 0; level < kLevelCount; ++level) {
    EXPECT_EQ(table.locCount(level), counts[level]) << "level " << level;
  }
  ExpectEntries(table, {{0, {120, 340, 163, 391}, "North gate", 1},
                        {0, {164, 340, 300, 420}, "East tower", 5},
                        {2, {100, 100, 160, 180}, "Old mine", 3}});
}

// A parameterised case's test name from its `what`: letters and digits kept, every other run
// of characters one underscore.
template <typename Case>
std::string NameFromWhat(const testing::TestParamInfo<Case>& info) {
  // googletest accepts only letters, digits and underscores here, and the names within one suite
  // must differ. For example, "marker written -01 with blanks" becomes
  // "marker_written_01_with_blanks": the blank adds an underscore and the minus sign after it adds
  // none.
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    // isalnum is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
      name += *c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') {
    name.pop_back();
  }
  return name;
}

// A list that must load. `what` labels the case and also becomes its test name, so two cases must
// not differ in punctuation alone; `entries` follows the order of Entries.
struct LoadCase {
  const char* what;
  std::string bytes;
  std::vector<Entry> entries;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase. Without it, failure messages would show the raw bytes of the object.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class LoadsTest : public testing::TestWithParam<LoadCase> {};

// There is no catch here: a FatalError that escapes the loader fails the test by itself.
TEST_P(LoadsTest, StoresEveryRecordAsRead) {
  LocationTable table;
  LoadLocationsFromBytes(table, GetParam().bytes, "location.txt");
  ExpectEntries(table, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadsTest,
    testing::Values(
        LoadCase{"empty file", "", {}}, LoadCase{"marker only", "-1", {}},
        LoadCase{"marker with line end", "-1\r\n", {}},
        LoadCase{"marker written -01 with blanks", "  -01  \r\n", {}},
        LoadCase{"junk after the marker",
                 "1,1,2,3,4\r\nA\r\n-1, whatever, \"x\r\n7,,,\r\n99999\r\n0,1,2",
                 {{1, {1, 2, 3, 4}, "A", 1}}},
        LoadCase{"no marker, final line end", "0,1,2,3,4\r\nA\r\n", {{0, {1, 2, 3, 4}, "A", 1}}},
        LoadCase{"no marker, no final line end", "0,1,2,3,4\r\nA", {{0, {1, 2, 3, 4}, "A", 1}}},
        LoadCase{"interleaved levels",
                 "5,1,1,1,1\r\nE\r\n0,2,2,2,2\r\nA\r\n5,3,3,3,3\r\nF\r\n3,4,4,4,4\r\nD\r\n"
                 "0,5,5,5,5\r\nB\r\n",
                 {{0, {2, 2, 2, 2}, "A", 3},
                  {0, {5, 5, 5, 5}, "B", 9},
                  {3, {4, 4, 4, 4}, "D", 7},
                  {5, {1, 1, 1, 1}, "E", 1},
                  {5, {3, 3, 3, 3}, "F", 5}}},
        LoadCase{"duplicates, reversed and off-map rectangles, extremes",
                 "0,10,10,20,20\r\nA\r\n0,10,10,20,20\r\nA\r\n0,300,200,100,50\r\nR\r\n"
                 "0,-32768,-5,32767,9000\r\nX\r\n",
                 {{0, {10, 10, 20, 20}, "A", 1},
                  {0, {10, 10, 20, 20}, "A", 3},
                  {0, {300, 200, 100, 50}, "R", 5},
                  {0, {-32768, -5, 32767, 9000}, "X", 7}}},
        LoadCase{"-0 and leading zeros",
                 "-0,007,-0,0100,-0009\r\nZ\r\n",
                 {{0, {7, 0, 100, -9}, "Z", 1}}},
        LoadCase{"empty name line, then a name with blanks, commas and quotes",
                 "0,1,1,1,1\r\n\r\n0,2,2,2,2\r\n  Inn, \"The Boar\" , yes  \r\n",
                 {{0, {1, 1, 1, 1}, "", 1}, {0, {2, 2, 2, 2}, "  Inn, \"The Boar\" , yes  ", 3}}},
        LoadCase{"numbers spread over lines",
                 "2\r\n10, 20\r\n30\r\n  40  \r\nSpread\r\n2,10,20,30,40\r\nFlat\r\n",
                 {{2, {10, 20, 30, 40}, "Spread", 1}, {2, {10, 20, 30, 40}, "Flat", 6}}},
        LoadCase{"name after a comma on the fifth number's line keeps its blanks",
                 "1,1,2,3,4,  Gate, north\r\n1,1,2,3,4,\r\n",
                 {{1, {1, 2, 3, 4}, "  Gate, north", 1}, {1, {1, 2, 3, 4}, "", 2}}},
        LoadCase{"lone LF, lone CR and mixed line ends",
                 "0,1,2,3,4\nLF\n1,1,2,3,4\rCR\r2\r\n1,2\r3\n4\rMixed",
                 {{0, {1, 2, 3, 4}, "LF", 1},
                  {1, {1, 2, 3, 4}, "CR", 3},
                  {2, {1, 2, 3, 4}, "Mixed", 5}}},
        LoadCase{"tabs count as blanks around numbers, not in names",
                 "\t0\t,\t1 ,2\t, 3,4\t\r\n\tTab\t\r\n",
                 {{0, {1, 2, 3, 4}, "\tTab\t", 1}}},
        LoadCase{"Windows-1252 names become UTF-8",
                 "0,0,0,0,0\r\nCaf\xE9 \x80\x9F\xFF\r\n0,0,0,0,0\r\n\x81\x8D\x8F\x90\x9D\r\n",
                 {{0, {0, 0, 0, 0}, "Caf\xC3\xA9 \xE2\x82\xAC\xC5\xB8\xC3\xBF", 1},
                  {0, {0, 0, 0, 0}, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", 3}}}),
    NameFromWhat<LoadCase>);

// A list that must be refused, with the kind of error and the complete text of its report.
struct FailCase {
  const char* what;
  std::string bytes;
  ErrorKind kind;
  std::string report;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.what; }

class FailsTest : public testing::TestWithParam<FailCase> {};

TEST_P(FailsTest, ReportsKindLineFieldAndReason) {
  LocationTable table;
  try {
    LoadLocationsFromBytes(table, GetParam().bytes, "location.txt");
    // FAIL returns from the test instead of throwing a FatalError, so the catch below sees only
    // errors of the loader.
    FAIL() << "loaded without error";
  } catch (const FatalError& error) {
    // The kind is checked apart from the text, because callers can branch on it without parsing
    // the message.
    EXPECT_EQ(error.kind(), GetParam().kind);
    EXPECT_EQ(std::string(error.what()), GetParam().report);
  }
}

const std::string kTwoRecords = "0,1,2,3,4\r\nA\r\n3,5,6,7,8\r\nB\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, FailsTest,
    testing::Values(
        FailCase{"level 6", kTwoRecords + "6,1,2,3,4\r\nC\r\n", ErrorKind::IndexOutOfRange,
                 "Index out of range: location.txt, line 5, field level: 6 is outside 0 to 5"},
        FailCase{"level minus 2", "-2,1,2,3,4\r\nC\r\n", ErrorKind::IndexOutOfRange,
                 "Index out of range: location.txt, line 1, field level: -2 is outside 0 to 5"},
        FailCase{"level of thirty digits", "123456789012345678901234567890,1,2,3,4\r\nC\r\n",
                 ErrorKind::IndexOutOfRange,
                 "Index out of range: location.txt, line 1, field level: "
                 "123456789012345678901234567890 is outside 0 to 5"},
        FailCase{"y1 of 40000 on a spread record",
                 kTwoRecords + "0,1,2,3,4\r\nC\r\n0\r\n1\r\n40000\r\n3,4\r\nD\r\n",
                 ErrorKind::Overflow,
                 "Overflow: location.txt, line 9, field y1: 40000 is outside -32768 to 32767"},
        FailCase{"x1 of 32768", "0,32768,0,0,0\r\nC\r\n", ErrorKind::Overflow,
                 "Overflow: location.txt, line 1, field x1: 32768 is outside -32768 to 32767"},
        FailCase{"y2 of minus 32769", "0,0,0,0,-32769\r\nC\r\n", ErrorKind::Overflow,
                 "Overflow: location.txt, line 1, field y2: -32769 is outside -32768 to 32767"},
        FailCase{"x2 of twenty-three digits", "0,0,0,99999999999999999999999,0\r\nC\r\n",
                 ErrorKind::Overflow,
                 "Overflow: location.txt, line 1, field x2: 99999999999999999999999 is outside "
                 "-32768 to 32767"},
        FailCase{"end after the level", kTwoRecords + "1", ErrorKind::ReadPastEndOfFile,
                 "Read past end of file: location.txt, line 5, field x1: the file ends where a "
                 "number is due, inside the record that begins on line 5"},
        FailCase{"end after x1 on its own line", kTwoRecords + "1,2,3\r\n",
                 ErrorKind::ReadPastEndOfFile,
                 "Read past end of file: location.txt, line 6, field x2: the file ends where a "
                 "number is due, inside the record that begins on line 5"},
        FailCase{"end after a comma", "1,2,3,4,", ErrorKind::ReadPastEndOfFile,
                 "Read past end of file: location.txt, line 1, field y2: the file ends where a "
                 "number is due, inside the record that begins on line 1"},
        FailCase{"end before the name", kTwoRecords + "1,2,3,4,5", ErrorKind::ReadPastEndOfFile,
                 "Read past end of file: location.txt, line 5, field name: the file ends before "
                 "the name, inside the record that begins on line 5"},
        FailCase{"end after the fifth line end", kTwoRecords + "1,2,3,4,5\r\n",
                 ErrorKind::ReadPastEndOfFile,
                 "Read past end of file: location.txt, line 6, field name: the file ends before "
                 "the name, inside the record that begins on line 5"},
        FailCase{"trailing empty line", kTwoRecords + "\r\n", ErrorKind::ReadPastEndOfFile,
                 "Read past end of file: location.txt, line 5, field level: the file ends where "
                 "a number is due; an empty line after the last record is the likely cause"},
        FailCase{"trailing blank lines", kTwoRecords + "  \r\n\r\n \t",
                 ErrorKind::ReadPastEndOfFile,
                 "Read past end of file: location.txt, line 5, field level: the file ends where "
                 "a number is due; an empty line after the last record is the likely cause"},
        FailCase{"empty field between commas", "0,,2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: the field is empty where a "
                 "whole decimal number is due"},
        FailCase{"empty line where a level is due", kTwoRecords + "\r\n0,1,2,3,4\r\nC\r\n",
                 ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 5, field level: the field is empty where a "
                 "whole decimal number is due"},
        FailCase{"empty line where x1 is due", "0\r\n\r\n1,2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 2, field x1: the field is empty where a "
                 "whole decimal number is due"},
        FailCase{"a word", "0,1,2,3,four\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field y2: \"four\" is not a whole decimal "
                 "number"},
        FailCase{"a fraction", "0,1.5,2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: \"1.5\" is not a whole decimal "
                 "number"},
        FailCase{"a fraction as level", "0.5,1,2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field level: \"0.5\" is not a whole "
                 "decimal number"},
        FailCase{"a plus sign", "0,+1,2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: \"+1\" is not a whole decimal "
                 "number"},
        FailCase{"an exponent", "0,1e3,2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: \"1e3\" is not a whole decimal "
                 "number"},
        FailCase{"numbers separated by a blank", "0,1 2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: \"1 2\" is not a whole decimal "
                 "number"},
        FailCase{"quotation marks", "0,\"1\",2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: \"\"1\"\" is not a whole "
                 "decimal number"},
        FailCase{"a minus sign alone", "0,-,2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: \"-\" is not a whole decimal "
                 "number"},
        FailCase{"text after the marker", "-1 end of list\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field level: \"-1 end of list\" is not a "
                 "whole decimal number"},
        FailCase{"Windows-1252 letters", "0,\xE9t\xE9,2,3,4\r\nC\r\n", ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: \"\xC3\xA9t\xC3\xA9\" is not a "
                 "whole decimal number"},
        FailCase{"a long field is shortened", "0," + std::string(50, 'x') + ",2,3,4\r\nC\r\n",
                 ErrorKind::TypeMismatch,
                 "Type mismatch: location.txt, line 1, field x1: \"" + std::string(40, 'x') +
                     "...\" is not a whole decimal number"}),
    NameFromWhat<FailCase>);

std::string FullLevels(int records) {
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    const int level = i % kLevelCount;
    bytes += std::to_string(level) + "," + std::to_string(i) + ",0," + std::to_string(i) +
             ",10\r\nPlace " + std::to_string(i) + "\r\n";
  }
  return bytes;
}

TEST(LocationLoader, HoldsAThousandEntriesOnEachLevel) {
  LocationTable table;
  // Six levels of 1000 entries make 6000 records on 12000 lines, which fills every level exactly.
  const std::string bytes = FullLevels(kLevelCount * kLevelCapacity);
  LoadLocationsFromBytes(table, bytes, "location.txt");
  for (int level = 0; level < kLevelCount; ++level) {
    ASSERT_EQ(table.locCount(level), kLevelCapacity);
    const int last = (kLevelCapacity - 1) * kLevelCount + level;
    EXPECT_EQ(table.locRect(level, kLevelCapacity - 1).x1, last);
    EXPECT_EQ(table.locName(level, kLevelCapacity - 1), "Place " + std::to_string(last));
    EXPECT_EQ(table.locLine(level, kLevelCapacity - 1), 2 * last + 1);
  }
  for (int level = 0; level < kLevelCount; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_EQ(FailureOf(bytes + std::to_string(level) + ",1,2,3,4\r\nOne too many\r\n"),
              "Index out of range: location.txt, line 12001, field level: level " +
                  std::to_string(level) + " already holds 1000 entries, the most it can hold");
  }
}

TEST(LocationLoader, TheThousandAndFirstRecordStoresNothing) {
  std::string bytes;
  for (int i = 0; i < kLevelCapacity; ++i) {
    bytes += "4,1,1,1,1\r\nFull\r\n";
  }
  // Its numbers and name differ from the thousand before it, so writing it over the last entry
  // would show in the checks below.
  bytes += "4,9,9,9,9\r\nOver\r\n";
  LocationTable table;
  // The table stays usable after the throw and keeps what was stored before the record that
  // failed.
  EXPECT_THROW(LoadLocationsFromBytes(table, bytes, "location.txt"), FatalError);
  EXPECT_EQ(table.locCount(4), kLevelCapacity);
  EXPECT_EQ(table.locRect(4, kLevelCapacity - 1).x1, 1);
  EXPECT_EQ(table.locName(4, kLevelCapacity - 1), "Full");
}

TEST(LocationTable, ChecksEveryIndexAgainstItsCapacity) {
  LocationTable table;
  LoadLocationsFromBytes(table, "2,5,6,7,8\r\nOnly\r\n", "location.txt");
  // Takes any call as `read` and requires an IndexOutOfRange with the given report. ADD_FAILURE
  // does not return as FAIL would, so a call that fails to throw is recorded and the other calls
  // are still checked.
  const auto expectOut = [](auto&& read, const std::string& report) {
    try {
      read();
      ADD_FAILURE() << "no error for " << report;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::IndexOutOfRange);
      EXPECT_EQ(std::string(error.what()), report);
    }
  };
  expectOut([&] { table.locCount(-1); },
            "Index out of range: location table: level -1 is outside 0 to 5");
  expectOut([&] { table.locCount(6); },
            "Index out of range: location table: level 6 is outside 0 to 5");
  // The limit is the capacity and not the count. Level 2 holds a single entry, yet 1000 is the
  // first index refused above it, while 999 is still answered below.
  expectOut([&] { table.locRect(2, 1000); },
            "Index out of range: location table: entry 1000 of level 2 is outside 0 to 999");
  expectOut([&] { table.locName(2, -1); },
            "Index out of range: location table: entry -1 of level 2 is outside 0 to 999");
  // Entry 0 would be valid, so the report can only be about the level.
  expectOut([&] { table.locLine(7, 0); },
            "Index out of range: location table: level 7 is outside 0 to 5");
  expectOut([&] { table.bounds(-3); },
            "Index out of range: location table: level -3 is outside 0 to 5");
  // Inside the capacity but above the count: the initial state.
  const LocationRect unused = table.locRect(2, 999);
  // The bitwise or is 0 only if all four coordinates are 0.
  EXPECT_EQ(unused.x1 | unused.y1 | unused.x2 | unused.y2, 0);
  // Index 1 is the first slot after the only entry, so a name or line stored one place too far
  // would show here.
  EXPECT_EQ(table.locName(2, 1), "");
  EXPECT_EQ(table.locLine(2, 1), 0);
  EXPECT_EQ(table.locName(2, 0), "Only");
}

// Gives each test a folder of its own, into which `write` puts location.txt.
class LocationFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("tolvarn-catalogue-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // One test takes all permissions from location.txt, so they are given back before the folder
    // is removed. In tests that never write the file this call fails, and `ignored` takes up the
    // error.
    fs::permissions(dir_ / "location.txt", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  // The name is the same on every call, so a second call in one test replaces the earlier
  // contents. The stream is closed before the path is returned, so a load sees all the bytes.
  fs::path write(const std::string& bytes) {
    const fs::path path = dir_ / "location.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

TEST_F(LocationFileTest, FileReadInChunksLoadsLikeTheSameBytes) {
  // The file is read 64 KiB at a time: put a CR LF pair across the first boundary and
  // spread records over several chunks.
  std::string bytes;
  int records = 0;
  // Fills most of the first chunk with records of 913 to 919 bytes. The loop stops after 66
  // records at 60450 bytes, which leaves room for the padded record below.
  while (bytes.size() < 60000) {
    bytes += std::to_string(records % kLevelCount) + ",1,2,3,4\r\n" +
             std::string(900 + records % 7, 'n') + "\r\n";
    ++records;
  }
  bytes += "0,1,2,3,4\r\n";
  // Pads the name until the text is 65535 bytes long. The CR added next is then the last byte of
  // the first 65536 and its LF the first byte of the second chunk. The size must still be below
  // 65535 here, or the subtraction would wrap round.
  bytes += std::string(65535 - bytes.size(), 'n');
  bytes += "\r\n1,1,1,1,1\r\nAfter the boundary\r\n";
  const int afterLine = 2 * (records + 1) + 1;
  // Carries the text on to a fourth chunk. These records all go to level 5, so "After the
  // boundary" remains the last entry of level 1.
  while (bytes.size() < 200000) {
    bytes += "5,9,9,9,9\r\n" + std::string(1000, 'm') + "\r\n";
  }
  LocationTable fromBytes;
  LoadLocationsFromBytes(fromBytes, bytes, "location.txt");
  LocationTable fromFile;
  LoadLocationsFromFile(fromFile, write(bytes));
  ExpectEntries(fromFile, Entries(fromBytes));
  const int after = fromFile.locCount(1) - 1;
  EXPECT_EQ(fromFile.locName(1, after), "After the boundary");
  EXPECT_EQ(fromFile.locLine(1, after), afterLine);
  // Makes sure that the records of the later chunks arrived, as the comparison alone would also
  // pass if both loads stopped early.
  EXPECT_GT(fromFile.locCount(5), 100);
}

// Only the first 1024 characters of a name are stored, but its full length is still counted and
// the record after it must load normally.
TEST_F(LocationFileTest, NamesAreKeptToTheirFirstCharactersWithTheirWholeLength) {
  // (what, the name's bytes in the file, the name kept)
  const std::string euros(3000, '\x80');
  std::string keptEuros;
  // The limit counts characters and not bytes: 1024 euro signs are kept, which take 3072 bytes in
  // UTF-8.
  for (int i = 0; i < kKeptNameLength; ++i) {
    keptEuros += "\xE2\x82\xAC";
  }
  const struct {
    const char* what;
    std::string name;
    std::string kept;
  } cases[] = {
      {"as long as a name is kept", std::string(1024, 'k'), std::string(1024, 'k')},
      {"one character more", std::string(1025, 'k'), std::string(1024, 'k')},
      {"3 MB, its end at the end of the file", std::string(3'000'000, 'm'), std::string(1024, 'm')},
      {"letters of three bytes in UTF-8", euros, keptEuros},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The second record shows that reading picks up at the right place after the cut name, with
    // the line count still correct at 3.
    const std::string bytes = "1,1,2,3,4\r\n" + c.name + "\r\n0,5,6,7,8\r\nNext\r\n";
    LocationTable fromBytes;
    LoadLocationsFromBytes(fromBytes, bytes, "location.txt");
    LocationTable fromFile;
    const InputFile file(write(bytes), "location.txt");
    // With chunks of 7 bytes even the shortest of these names is spread over many refills, so
    // cutting and counting must carry on from one chunk to the next.
    LoadLocationsFromOpenFile(fromFile, file, 7);
    for (const LocationTable* table : {&fromBytes, &fromFile}) {
      EXPECT_EQ(table->locName(1, 0), c.kept);
      // Windows-1252 uses one byte for each character, so the size in the file is also the length
      // in characters, such as 3000 for the euro signs.
      EXPECT_EQ(table->locNameLength(1, 0), static_cast<std::int64_t>(c.name.size()));
      // "Next" comes first although it is second in the file, because level 0 is listed before
      // level 1.
      ExpectEntries(*table, {{0, {5, 6, 7, 8}, "Next", 3}, {1, {1, 2, 3, 4}, c.kept, 1}});
    }
  }
}

TEST_F(LocationFileTest, EveryByteARefillBoundaryLoadsLikeTheSameBytes) {
  // Mixes blanks after commas, numbers spread over lines, all three line ends, a name on the fifth
  // number's line, an empty name and a last name without a line end. With chunks of one byte, each
  // of these is split wherever it can be.
  const std::string bytes =
      "0, 120, 340, 163, 391\r\nNorth gate\r\n2\r\n100,100\r160\n180,  Old mine\r\n"
      "-0, -7, 1, 2, 3\r\n\r\n5,1,1,1,1\r\nCaf\xE9 \x80";
  LocationTable fromBytes;
  LoadLocationsFromBytes(fromBytes, bytes, "location.txt");
  LocationTable fromFile;
  const InputFile file(write(bytes), "location.txt");
  LoadLocationsFromOpenFile(fromFile, file, 1);
  ExpectEntries(fromFile, Entries(fromBytes));
  // The fixed count guards against both loads agreeing on a wrong result.
  EXPECT_EQ(Entries(fromFile).size(), 4u);
  const InputFile broken(write("0,1,2\r\n3"), "location.txt");
  try {
    LoadLocationsFromOpenFile(fromFile, broken, 1);
    FAIL() << "a truncated file loaded";
  } catch (const FatalError& error) {
    // The report must not depend on how the bytes arrive, so the expected text comes from loading
    // the same bytes from memory.
    EXPECT_EQ(std::string(error.what()), FailureOf("0,1,2\r\n3"));
  }
}

TEST_F(LocationFileTest, LoadLocationsReadsTheWorkingDirectory) {
  write("3,1,2,3,4\r\nHere\r\n");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  LocationTable table;
  // Takes no path, so the file it finds depends on the working directory set just above.
  LoadLocations(table);
  // Put back before the check and before TearDown, which would otherwise remove the directory the
  // process is working in.
  fs::current_path(previous);
  ExpectEntries(table, {{3, {1, 2, 3, 4}, "Here", 1}});
}

TEST_F(LocationFileTest, FileFailuresNameThePathAsGiven) {
  LocationTable table;
  const fs::path missing = dir_ / "missing.txt";
  try {
    LoadLocationsFromFile(table, missing);
    FAIL() << "a missing file loaded";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::FileNotFound);
    // detail() is the report without the leading words for the kind, so it starts with the path.
    EXPECT_EQ(error.detail(), missing.string() + ": there is no such file in " + dir_.string());
  }
  try {
    LoadLocationsFromFile(table, dir_);
    FAIL() << "a folder loaded";
  } catch (const FatalError& error) {
    // A folder does exist, so it is reported as a file that cannot be opened and not as one that
    // is missing.
    EXPECT_EQ(error.kind(), ErrorKind::CannotOpenFile);
    EXPECT_EQ(error.detail(), dir_.string() + ": not a regular file");
  }
  const fs::path bad = write("0,1,2\r\n");
  try {
    LoadLocationsFromFile(table, bad);
    FAIL() << "a truncated file loaded";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::ReadPastEndOfFile);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The wording after the field name is left open.
    EXPECT_EQ(error.detail().rfind(bad.string() + ", line 2, field x2: ", 0), 0u) << error.detail();
  }
}

TEST_F(LocationFileTest, UnreadableFileCannotBeOpened) {
  const fs::path path = write("0,1,2,3,4\r\nA\r\n");
  fs::permissions(path, fs::perms::none);
  // Root may open files whatever their permissions say. Trying the open directly finds this out on
  // any system, and the test is then skipped, as no refusal could be seen.
  if (std::FILE* probe = std::fopen(path.string().c_str(), "rb")) {
    std::fclose(probe);
    GTEST_SKIP() << "this user reads files without read permission (root)";
  }
  LocationTable table;
  try {
    LoadLocationsFromFile(table, path);
    FAIL() << "an unreadable file loaded";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::CannotOpenFile);
    // The reason is the system's own text for a permission error, so it is taken from strerror and
    // not written out.
    EXPECT_EQ(error.detail(), path.string() + ": " + std::strerror(EACCES));
  }
}

TEST(LocationFile, ReadFailureAfterOpeningIsReported) {
  // The kernel lets this file be opened but fails every read of its first page.
  const fs::path path = "/proc/self/mem";
#if !defined(__linux__)
  // GTEST_SKIP returns from the test, so on other systems nothing below it runs.
  GTEST_SKIP() << "only Linux fails reads of " << path << " this way";
#endif
  if (!fs::exists(path)) {
    GTEST_SKIP() << path << " does not exist on this system";
  }
  LocationTable table;
  try {
    // Linux lists this file as a regular one, so it passes the check that turns away pipes and
    // devices, and the failure comes from the first read.
    LoadLocationsFromFile(table, path);
    FAIL() << "an unreadable file loaded";
  } catch (const FatalError& error) {
    // A read that fails after a successful open is reported under the same kind as a failed open;
    // only the detail tells them apart.
    EXPECT_EQ(error.kind(), ErrorKind::CannotOpenFile);
    EXPECT_EQ(error.detail(), "/proc/self/mem: reading failed after line 1 (" +
                                  std::string(std::strerror(EIO)) + ")");
  }
}

}  // namespace
}  // namespace tolvarn
