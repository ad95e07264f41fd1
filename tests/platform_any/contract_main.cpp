// The main of the tests that drive real windows on every backend: the platform's
// application object, as the program has it, then every test; on Windows the program
// leaves through EndProcess (see there why).

#include <gtest/gtest.h>

#include <optional>

#include "platform/application.h"

#if defined(_WIN32)
#include "tests/win32_main/end_process.h"
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests, as the build does, needs no window system.
  std::optional<tolvarn::platform::Application> application;
  if (!GTEST_FLAG_GET(list_tests)) {
    application.emplace(argc, argv, "Tolvarn teleport location tool");
  }
  const int status = RUN_ALL_TESTS();
#if defined(_WIN32)
  tolvarn::tests::EndProcess(status);
#else
  return status;
#endif
}
