// Failures of the real program that end it: at start-up (the location list or level 0's
// picture), when the report comes up instead of the main window, and after a Level menu
// choice. The program runs as a child process in a folder of the test's; the test reads the
// report box while it is open, closes it with the Return key as a user would, and checks
// the exit status and the one line on standard error.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/viewer/map_folder.h"
#include "tests/viewer/map_pattern.h"
#include "tests/viewer/viewer_program.h"

namespace {

using namespace tolvarn::testing;

const char kReportTitle[] = "Tolvarn teleport location tool";
const char kStartUpAdvice[] =
    "Start the viewer in the folder that holds location.txt and lev0.bmp to lev5.bmp.";
const char kValidList[] = "0, 10, 10, 20, 20\r\nWell\r\n-1\r\n";

std::string SmallMap() {
  return EncodeMap(64, 48, [](int, int) { return 0x336699u; });
}

// The folder of the program: a valid location list and all six levels, then one file
// spoilt as the case says.
struct Spoilt {
  enum class How { Missing, Folder, Holds };
  const char* file;
  How how;
  std::string bytes;  // what the file holds, for How::Holds
};

struct StartUpFailure {
  const char* name;
  Spoilt spoilt;
  const char* kind;
  const char* detailPart;
};

const StartUpFailure kStartUpFailures[] = {
    {"NoLocationList",
     {"location.txt", Spoilt::How::Missing, ""},
     "File not found",
     "location.txt"},
    {"LocationListIsAFolder",
     {"location.txt", Spoilt::How::Folder, ""},
     "Cannot open file",
     "location.txt"},
    {"LevelJustAboveTheRange",
     {"location.txt", Spoilt::How::Holds, "6, 1, 2, 3, 4\r\nNowhere\r\n-1\r\n"},
     "Index out of range",
     "location.txt, line 1"},
    {"LevelFarAboveTheRange",
     {"location.txt", Spoilt::How::Holds, "7, 0, 0, 1, 1\r\nNowhere\r\n"},
     "Index out of range",
     "location.txt, line 1"},
    {"CoordinateOverflow",
     {"location.txt", Spoilt::How::Holds,
      "0, 0, 0, 1, 1\r\nFine\r\n0, 1, 2, 40000, 4\r\nToo far\r\n"},
     "Overflow",
     "location.txt, line 3"},
    {"CoordinateNotANumber",
     {"location.txt", Spoilt::How::Holds, "0, 1, two, 3, 4\r\nTypo\r\n-1\r\n"},
     "Type mismatch",
     "location.txt, line 1"},
    {"ListEndsInsideARecord",
     {"location.txt", Spoilt::How::Holds, "0, 1, 2, 3, 4\r\n"},
     "Read past end of file",
     "location.txt"},
    {"NoLevel0Picture", {"lev0.bmp", Spoilt::How::Missing, ""}, "File not found", "lev0.bmp"},
    {"Level0IsNoPicture",
     {"lev0.bmp", Spoilt::How::Holds, "BM this is not a bitmap at all"},
     "Bad picture",
     "lev0.bmp"},
    {"Level0HeaderIsZeros",
     {"lev0.bmp", Spoilt::How::Holds, "BM" + std::string(60, '\0') + "not a picture"},
     "Bad picture",
     "lev0.bmp"},
    {"Level0IsCutShort",
     {"lev0.bmp", Spoilt::How::Holds, SmallMap().substr(0, 200)},
     "Bad picture",
     "lev0.bmp"},
};

// GoogleTest names a case by this.
void PrintTo(const StartUpFailure& failure, std::ostream* out) { *out << failure.name; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The report's text as the one line on standard error has it.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n') {
      c = ' ';
    }
  }
  return text;
}

// The folder as the program names it in a report.
std::string FolderName(const MapDirectory& folder) {
  const std::filesystem::path path = folder.file("location.txt").parent_path();
  std::error_code failed;
  const std::filesystem::path canonical = std::filesystem::canonical(path, failed);
  const std::u8string name = (failed ? path : canonical).u8string();
  return std::string(name.begin(), name.end());
}

class ReportedFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = ViewerProgram::missingTools();
    if (!missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }

  // Closes the report with Return; the program ends with status 1, having written the
  // report's text as one line to standard error, and nothing else.
  static void closeReportAndCheck(ViewerProgram& viewer, const ReportSeen& report) {
    viewer.pressReturnInReport();
    const std::optional<int> status = viewer.waitForExit();
    ASSERT_TRUE(status.has_value()) << "the report did not close on Return";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(Lines(viewer.standardError()), std::vector<std::string>{OneLine(report.text)});
  }
};

class StartUp : public ReportedFailure, public ::testing::WithParamInterface<StartUpFailure> {};

TEST_P(StartUp, FailureIsReportedInsteadOfTheWindow) {
  const StartUpFailure& failure = GetParam();
  MapDirectory folder(
      kValidList, {{64, 48, 0}, {64, 48, 1}, {64, 48, 2}, {64, 48, 3}, {64, 48, 4}, {64, 48, 5}});
  ASSERT_TRUE(folder.ok());
  const std::filesystem::path file = folder.file(failure.spoilt.file);
  std::error_code failed;
  std::filesystem::remove(file, failed);
  ASSERT_FALSE(failed) << failed.message();
  if (failure.spoilt.how == Spoilt::How::Folder) {
    ASSERT_TRUE(std::filesystem::create_directory(file));
  } else if (failure.spoilt.how == Spoilt::How::Holds) {
    ASSERT_TRUE(WriteFile(file, failure.spoilt.bytes));
  }

  ViewerProgram viewer(folder.file("location.txt").parent_path());
  ASSERT_EQ(viewer.startFailure(), "");
  const std::optional<ReportSeen> report = viewer.waitForReport();
  ASSERT_TRUE(report.has_value()) << "no report; standard error: " << viewer.standardError();
  EXPECT_FALSE(viewer.mainWindowWasShown());
  EXPECT_EQ(report->title, kReportTitle);
  EXPECT_EQ(report->buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(report->text.rfind(std::string(failure.kind) + ": ", 0), 0u) << report->text;
  EXPECT_NE(report->text.find(failure.detailPart), std::string::npos) << report->text;
  if (std::string_view(failure.kind) == "File not found") {
    // At start-up the report names the folder looked in and, on a line of its own, what to do.
    EXPECT_EQ(report->text, std::string(failure.kind) + ": " + failure.spoilt.file +
                                ": there is no such file in " + FolderName(folder) + ".\n" +
                                kStartUpAdvice);
  }
  closeReportAndCheck(viewer, *report);
  EXPECT_FALSE(viewer.mainWindowWasShown());
}

INSTANTIATE_TEST_SUITE_P(Failures, StartUp, ::testing::ValuesIn(kStartUpFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportedFailure, FailedLevelChoiceIsReportedOverTheWindow) {
  // Every level but 4, whose picture is missing.
  MapDirectory folder("", {{64, 48, 0}, {64, 48, 1}, {64, 48, 2}, {64, 48, 3}});
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(WriteFile(folder.file("lev5.bmp"), SmallMap()));

  ViewerProgram viewer(folder.file("location.txt").parent_path());
  ASSERT_EQ(viewer.startFailure(), "");
  ASSERT_TRUE(viewer.waitForMainWindow()) << "standard error: " << viewer.standardError();
  viewer.chooseLevel(4);
  const std::optional<ReportSeen> report = viewer.waitForReport();
  ASSERT_TRUE(report.has_value()) << "no report; standard error: " << viewer.standardError();
  EXPECT_EQ(report->title, kReportTitle);
  EXPECT_EQ(report->buttons, std::vector<std::string>{"OK"});
  // Once the window was shown, the report gives no start-up advice.
  EXPECT_EQ(report->text,
            "File not found: lev4.bmp: there is no such file in " + FolderName(folder));
  closeReportAndCheck(viewer, *report);
}

}  // namespace
