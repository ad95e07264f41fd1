// The test driver's files on a desktop backend: the file system itself, a temporary folder
// for each test.

#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "catalogue/utf8_path.h"
#include "tests/platform_any/driver.h"

namespace tolvarn::testing {

// Gives a test a randomly named folder under the system's temporary directory and writes and
// removes files in it. For a working folder the constructor remembers the previous one and the
// destructor goes back to it. Failures are reported through ok() or a bool, not by exceptions from
// the file system calls.
FileFolder::FileFolder(Use use) : use_(use) {
  std::random_device seed;
  folder_ = std::filesystem::temp_directory_path() / ("tolvarn-test-" + std::to_string(seed()));
  std::error_code failed;
  ok_ = std::filesystem::create_directories(folder_, failed);
  if (ok_ && use_ == Use::Working) {
    previous_ = std::filesystem::current_path(failed);
    std::filesystem::current_path(folder_, failed);
    ok_ = !failed;
  }
}

FileFolder::~FileFolder() {
  std::error_code ignored;
  // Goes back before deleting, because some systems refuse to remove a folder in use as the
  // working folder.
  if (use_ == Use::Working && !previous_.empty()) {
    std::filesystem::current_path(previous_, ignored);
  }
  std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path FileFolder::file(std::string_view name) const {
  return folder_ / PathFromUtf8(name);
}

bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

bool RemoveFile(const std::filesystem::path& path) {
  std::error_code failed;
  std::filesystem::remove(path, failed);
  // A file that was already missing counts as gone, since remove reports no error for it.
  return !failed && !std::filesystem::exists(path, failed);
}

}  // namespace tolvarn::testing
