// The Qt backend's start-up against the process's environment. Helper threads run while the
// toolkit starts (level 0's decoding, the font set-up), and the C library's getenv is not
// safe against a concurrent write: no variable may be set or removed, by the application
// object or by Qt, from the start of a thread that reads the environment to its join. The
// start-up as the program makes it: the prefetch of the first picture, the application
// object, the first form, whose load takes the picture and whose show waits for the fonts.
// One case a process: the font library reads its configuration once in a process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/internal/run_ahead.h"
#include "platform/picture.h"
#include "tests/platform_qt/environment_watch.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tolvarn::platform::Picture;

// Xvfb on a display it picks itself, which it names on a pipe once it is ready; ended with
// this object. name() is empty where it did not start.
class XServer {
 public:
  XServer() {
    int ends[2];
    if (pipe(ends) != 0) {
      return;
    }
    const std::string named = std::to_string(ends[1]);
    const char* const arguments[] = {"Xvfb",        "-displayfd", named.c_str(), "-nolisten",
                                     "tcp",         "-noreset",   "-screen",     "0",
                                     "1024x768x24", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool started = posix_spawnp(&process_, "Xvfb", &actions, nullptr,
                                      const_cast<char* const*>(arguments), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (!started) {
      process_ = -1;
      close(ends[0]);
      return;
    }
    std::string number;
    pollfd wait{ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 20000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    close(ends[0]);
    if (c == '\n' && !number.empty()) {
      name_ = ":" + number;
    }
  }
  ~XServer() {
    if (process_ > 0) {
      kill(process_, SIGTERM);
      waitpid(process_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& name() const { return name_; }

 private:
  pid_t process_ = -1;
  std::string name_;
};

// The start-up, then the faults the watch saw.
void StartUpAndCheck(const char* platform) {
  // Writes on both sides of the start-up: without a usable runtime folder the application
  // object moves the temporary folder while Qt starts and then gives it back; Qt's X11
  // plugin removes a start-up notification's id as it connects.
  ASSERT_EQ(setenv("QT_QPA_PLATFORM", platform, 1), 0);
  ASSERT_EQ(unsetenv("XDG_RUNTIME_DIR"), 0);
  ASSERT_EQ(setenv("DESKTOP_STARTUP_ID", "tolvarn-start-up-test_TIME0", 1), 0);

  const fs::path folder =
      fs::temp_directory_path() / ("tolvarn-start-up-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "lev0.bmp").string();
  {
    const std::vector<std::uint32_t> pixels(64 * 64, 0x336699);
    const std::string bytes = tolvarn::bmp::EncodeBmp24(64, 64, pixels);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
  }

  Picture::prefetch(file);
  {
    int argc = 1;
    char name[] = "start_up_environment_test";
    char* argv[] = {name, nullptr};
    tolvarn::platform::Application application(argc, argv, "Start-up environment test");
    tolvarn::platform::Form form("Start-up", 4000.0f, 3000.0f);
    Picture picture;
    form.onLoad([&] { picture = Picture::load(file); });
    form.show();
    EXPECT_EQ(picture.width(), 64);
  }
  fs::remove_all(folder);

  EXPECT_GE(tolvarn::testing::ThreadsThatReadTheEnvironment(), 1)
      << "the font set-up's thread read no variable of the environment";
  std::string faults;
  for (const std::string& fault : tolvarn::testing::EnvironmentWritesWhileReadersRan()) {
    faults += "\n  " + fault;
  }
  EXPECT_TRUE(faults.empty()) << "the environment was written while a thread read it:" << faults;
}

TEST(StartUpEnvironment, NoWriteWhileAThreadReadsItOffscreen) {
  if (!tolvarn::platform::RunAheadPays()) {
    GTEST_SKIP() << "no helper threads here: one usable processor or a limited address space";
  }
  StartUpAndCheck("offscreen");
}

TEST(StartUpEnvironment, NoWriteWhileAThreadReadsItOnAnXDisplay) {
  if (!tolvarn::platform::RunAheadPays()) {
    GTEST_SKIP() << "no helper threads here: one usable processor or a limited address space";
  }
  const XServer server;
  if (server.name().empty()) {
    GTEST_SKIP() << "no X display: Xvfb is not installed or did not start";
  }
  ASSERT_EQ(setenv("DISPLAY", server.name().c_str(), 1), 0);
  StartUpAndCheck("xcb");
}

}  // namespace
