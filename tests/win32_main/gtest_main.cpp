// The main of the GoogleTest programs of the Windows build: like GoogleTest's own, but the
// program leaves through EndProcess (see there why).

#include <gtest/gtest.h>

#include "tests/win32_main/end_process.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tolvarn::tests::EndProcess(RUN_ALL_TESTS());
}
