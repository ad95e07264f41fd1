// Opening files through the Win32 file API: only disk files are read, whatever else is
// named (a folder, a device, a named pipe), every refusal names its reason, and a UTF-8
// name reaches the file system as the name it is.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/fatal_error.h"
#include "catalogue/input_file.h"
#include "catalogue/utf8_path.h"

namespace tolvarn {
namespace {

namespace fs = std::filesystem;

class Win32InputFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tolvarn-input-" + std::to_string(GetCurrentProcessId()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& utf8Name, const std::string& bytes) {
    const fs::path path = dir_ / PathFromUtf8(utf8Name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // What opening gives: "opened N bytes: TEXT", or the failure's text.
  static std::string open(const fs::path& path, const std::string& name) {
    try {
      const InputFile file(path, name);
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
      file.readAt(0, bytes);
      return "opened " + std::to_string(file.size()) +
             " bytes: " + std::string(bytes.begin(), bytes.end());
    } catch (const FatalError& error) {
      return error.what();
    }
  }

  fs::path dir_;
};

TEST_F(Win32InputFile, OpensDiskFilesOnlyAndNamesEveryRefusal) {
  write("location.txt", "0,1,2,3,4\nCastle\n");
  write("Grüße Ærø.txt", "umlauts");
  fs::create_directories(dir_ / "folder");
  // A pipe that a client can open at once: opening must refuse it, not read it.
  const std::wstring pipeName =
      L"\\\\.\\pipe\\tolvarn-input-" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe =
      CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);

  struct Case {
    fs::path path;
    std::string name;
    std::string outcome;
  };
  const std::string folderName = fs::path(dir_).make_preferred().string();
  const std::vector<Case> cases = {
      {dir_ / "location.txt", "location.txt", "opened 17 bytes: 0,1,2,3,4\nCastle\n"},
      {dir_ / PathFromUtf8("Grüße Ærø.txt"), "Grüße Ærø.txt", "opened 7 bytes: umlauts"},
      {dir_ / "folder", "folder", "Cannot open file: folder: not a regular file"},
      {L"NUL", "NUL", "Cannot open file: NUL: not a regular file"},
      {fs::path(pipeName), "pipe", "Cannot open file: pipe: not a regular file"},
      {dir_ / "lev9.bmp", "lev9.bmp",
       "File not found: lev9.bmp: there is no such file in " + folderName},
      {dir_ / "missing" / "lev0.bmp", "lev0.bmp",
       "File not found: lev0.bmp: there is no such file in " + folderName + "\\missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open(c.path, c.name), c.outcome);
  }
  CloseHandle(pipe);
}

TEST_F(Win32InputFile, ReadsAtAnyOffsetAndReportsAFileThatEndsEarly) {
  const fs::path path = write("lev0.bmp", "0123456789");
  const InputFile file(path, "lev0.bmp");
  ASSERT_EQ(file.size(), 10u);
  std::vector<std::uint8_t> middle(4);
  file.readAt(3, middle);
  EXPECT_EQ(std::string(middle.begin(), middle.end()), "3456");

  std::vector<std::uint8_t> past(5);
  std::error_code error;
  EXPECT_EQ(file.readUpTo(8, past, error), 2u);
  EXPECT_FALSE(error);
  try {
    file.readAt(8, past);
    FAIL() << "a read past the end succeeded";
  } catch (const FatalError& failure) {
    EXPECT_EQ(failure.kind(), ErrorKind::ReadPastEndOfFile);
    EXPECT_STREQ(
        failure.what(),
        "Read past end of file: lev0.bmp: the file ended at byte 10 while it was being read");
  }
}

}  // namespace
}  // namespace tolvarn
