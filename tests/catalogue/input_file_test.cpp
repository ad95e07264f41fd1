// Opening files: only regular files are read, whatever else stands at the path, and every
// refusal comes at once with a named reason.

#include "catalogue/input_file.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "catalogue/fatal_error.h"
#include "catalogue/location_loader.h"

namespace tolvarn {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process and returns what it wrote to the pipe, or a note that it
// hung: a file opened the wrong way can block for ever, and must fail the test instead.
std::string InChild(const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    return "(no pipe)";
  }
  // The child inherits both pipe ends and a copy of the test's memory, so whatever `body` changes
  // stays in the child and only the text in the pipe comes back.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::string outcome;
    try {
      outcome = body();
    } catch (const FatalError& error) {
      outcome = error.what();
    }
    // _exit skips the static destructors, exit handlers and buffered output copied from the test
    // process, which would otherwise run or be printed a second time.
    const ssize_t written = ::write(pipeEnds[1], outcome.data(), outcome.size());
    ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string outcome;
  // Only POLLIN is asked for, but poll reports a hang-up regardless, so a child that ends without
  // writing also wakes the parent.
  pollfd ready{pipeEnds[0], POLLIN, 0};
  // The limit covers each wait for data, not the whole run of the child.
  constexpr int kHangGuardMs = 20000;
  for (;;) {
    // Zero means the time ran out and a negative value that poll failed. Both kill the child, so
    // that waitpid below cannot block on it.
    if (::poll(&ready, 1, kHangGuardMs) <= 0) {
      ::kill(child, SIGKILL);
      outcome = "(hung)";
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    // Zero is the end of the pipe, reached only when no write end is left open. That is why the
    // parent closes its own copy before the loop.
    if (n <= 0) {
      break;
    }
    outcome.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  ::waitpid(child, nullptr, 0);
  return outcome;
}

// Gives each test an empty folder whose name joins the process id and the test's name, so tests
// running side by side do not share files.
class InputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("tolvarn-input-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The overload taking an error code does not throw on a file system error, so a failed
    // clean-up does not fail a test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

struct OpenCase {
  const char* what;
  // Puts something at the path (or nothing) and returns the path; empty to skip the case.
  std::function<fs::path(const fs::path& dir)> make;
  // The report when the list is loaded from that path, "{dir}" standing for the folder; or
  // "(loaded N)" with the number of level 0 entries.
  std::string outcome;
};

// Turns a device that this system lacks into the empty path, which the loop over the cases takes
// as a skip.
fs::path Existing(const fs::path& path) { return fs::exists(path) ? path : fs::path(); }

// Writes one level 0 record, hence "(loaded 1)" for the link case. The temporary stream closes at
// the end of its statement, so the bytes are in the file before the path is returned.
std::string WriteList(const fs::path& path) {
  std::ofstream(path, std::ios::binary) << "0,1,2,3,4\r\nHere\r\n";
  return path.string();
}

TEST_F(InputFileTest, OnlyARegularFileIsReadAndEveryRefusalIsNamed) {
  const std::vector<OpenCase> cases = {
      {"named pipe",
       [](const fs::path& dir) {
         // Nothing ever opens the writing end, so a plain blocking open for reading would wait
         // here for ever. InChild turns that into "(hung)".
         const fs::path path = dir / "location.txt";
         return ::mkfifo(path.c_str(), 0600) == 0 ? path : fs::path();
       },
       "Cannot open file: {dir}/location.txt: not a regular file"},
      {"/dev/null", [](const fs::path&) { return Existing("/dev/null"); },
       "Cannot open file: /dev/null: not a regular file"},
      {"/dev/zero", [](const fs::path&) { return Existing("/dev/zero"); },
       "Cannot open file: /dev/zero: not a regular file"},
      {"folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "location.txt");
         return dir / "location.txt";
       },
       "Cannot open file: {dir}/location.txt: not a regular file"},
      {"socket",
       [](const fs::path& dir) {
         const fs::path path = dir / "location.txt";
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The path and its closing zero must both fit into sun_path. With 108 bytes there, 107
         // characters pass and 108 skip the case, which keeps the strcpy below within bounds.
         if (path.string().size() >= sizeof address.sun_path) {
           return fs::path();
         }
         std::strcpy(address.sun_path, path.c_str());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         // bind creates the entry in the file system, and it stays there after the descriptor is
         // closed.
         const bool bound =
             ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound ? path : fs::path();
       },
       "Cannot open file: {dir}/location.txt: not a regular file"},
      {"symbolic link to a good file",
       [](const fs::path& dir) {
         WriteList(dir / "real.txt");
         // What counts is the file the link leads to, not the link itself. The next case shows the
         // same with a target that is refused.
         fs::create_symlink(dir / "real.txt", dir / "location.txt");
         return dir / "location.txt";
       },
       "(loaded 1)"},
      {"symbolic link to a named pipe",
       [](const fs::path& dir) {
         if (::mkfifo((dir / "pipe").c_str(), 0600) != 0) {
           return fs::path();
         }
         fs::create_symlink(dir / "pipe", dir / "location.txt");
         return dir / "location.txt";
       },
       "Cannot open file: {dir}/location.txt: not a regular file"},
      {"missing file", [](const fs::path& dir) { return dir / "location.txt"; },
       "File not found: {dir}/location.txt: there is no such file in {dir}"},
      {"dangling symbolic link",
       [](const fs::path& dir) {
         // The target is never created. Opening follows the link, finds nothing and gives the same
         // report as a missing file, naming the link.
         fs::create_symlink(dir / "gone.txt", dir / "location.txt");
         return dir / "location.txt";
       },
       "File not found: {dir}/location.txt: there is no such file in {dir}"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's position in the vector names its folder: "named pipe" gets 0 and "dangling
    // symbolic link" gets 8. This needs `c` to be a reference into `cases`, not a copy.
    const fs::path case_dir = dir_ / std::to_string(&c - cases.data());
    fs::create_directories(case_dir);
    const fs::path path = c.make(case_dir);
    if (path.empty()) {
      std::cout << "[  SKIPPED ] " << c.what << ": cannot be made here\n";
      continue;
    }
    const std::string outcome = InChild([&] {
      LocationTable table;
      LoadLocationsFromFile(table, path);
      return "(loaded " + std::to_string(table.locCount(0)) + ")";
    });
    std::string expected = c.outcome;
    // Replaces every placeholder, as the missing file's report holds two; 5 is the length of
    // "{dir}". Each search starts again at the front, so the folder's own path must not contain
    // the placeholder.
    for (std::size_t at; (at = expected.find("{dir}")) != std::string::npos;) {
      expected.replace(at, 5, case_dir.string());
    }
    EXPECT_EQ(outcome, expected);
  }
}

TEST_F(InputFileTest, NotFoundNamesTheWorkingFolderForARelativeName) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  std::string report;
  try {
    LocationTable table;
    LoadLocations(table);
  } catch (const FatalError& error) {
    report = error.what();
  }
  try {
    // The folder maps does not exist either, yet the report must name it as the place searched.
    const InputFile picture("maps/lev3.bmp", "maps/lev3.bmp");
  } catch (const FatalError& error) {
    report += "\n";
    report += error.what();
  }
  // The working folder belongs to the whole process, so it is put back before the check and before
  // TearDown removes dir_.
  fs::current_path(previous);
  EXPECT_EQ(report, "File not found: location.txt: there is no such file in " + dir_.string() +
                        "\nFile not found: maps/lev3.bmp: there is no such file in " +
                        dir_.string() + "/maps");
}

TEST_F(InputFileTest, ReadsWhatIsThereAndReportsAFileThatShrank) {
  const fs::path path = dir_ / "lev1.bmp";
  std::ofstream(path, std::ios::binary) << "abcdef";
  const InputFile file(path, "lev1.bmp");
  EXPECT_EQ(file.size(), 6u);
  std::vector<std::uint8_t> bytes(4);
  std::error_code error;
  // Four bytes are asked for at offset 4 of 6, so only "ef" arrives. A short read at the end is a
  // count of 2, not an error.
  EXPECT_EQ(file.readUpTo(4, bytes, error), 2u);
  EXPECT_FALSE(error);
  EXPECT_EQ(bytes[0], 'e');
  file.readAt(1, bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bcde");
  // The file stays open with its size of 6 already taken. The next read wants bytes 1 to 4 but
  // finds only 1 and 2, so readAt must report the end at byte 3.
  fs::resize_file(path, 3);
  try {
    file.readAt(1, bytes);
    FAIL() << "read past the end of a shrunk file";
  } catch (const FatalError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Read past end of file: lev1.bmp: the file ended at byte 3 while it was being read");
  }
}

}  // namespace
}  // namespace tolvarn
