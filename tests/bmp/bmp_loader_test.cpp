
/*
 * Loads BMP files from disk through the Qt image reader and checks the pixels, the sharing of
 * memory between image copies and the exact report of each kind of failure. The fixture gives each
 * test a working folder, files are written there under relative names, and the reports must repeat
 * those names. Loads that run out of memory happen in child processes, so the lowered limit does
 * not reach the test process.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "catalogue/fatal_error.h"
#include "catalogue/utf8_path.h"
#include "platform/qt/image_file.h"
#include "tests/bmp/bmp_builder.h"

#if defined(__unix__)
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace tolvarn::bmp {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh temporary working folder, as the viewer does in its own.
class PictureLoaderTest : public ::testing::Test {
 protected:
  // The seed and test name can recur, so a folder left by an earlier run is removed before the new
  // one is made.
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ =
        fs::temp_directory_path() /
        ("tolvarn-picture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  // The temporary stream closes at the end of the statement, so the file is complete before a test
  // loads it.
  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // The whole report line of the failure, with its kind.
  static std::pair<ErrorKind, std::string> failure(const fs::path& path) {
    try {
      tolvarn::platform::qt::ReadImage(tolvarn::Utf8FromPath(path));
    } catch (const FatalError& error) {
      return {error.kind(), error.what()};
    }
    // Stands for a load that did not fail. No test here expects Overflow, so an unexpected success
    // fails on both kind and report.
    return {ErrorKind::Overflow, "(loaded)"};
  }

  fs::path previous_;
  fs::path folder_;
};

TEST_F(PictureLoaderTest, LoadsIntoRgb32WithEveryPixel) {
  // Wide enough to be converted by several threads, with padded rows.
  const int width = 1501;
  const int height = 997;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each channel mixes x and y differently, so swapped channels or shifted rows show. At x =
      // 1, y = 2 red is 7 + 26 = 0x21, green is 1 ^ 2 = 3 and blue is 1 + 6 = 7, giving 0x210307.
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 |
          ((x + y * 3) & 0xFF);
    }
  }
  write("lev0.bmp", EncodeBmp24(width, height, pixels));

  const QImage image = tolvarn::platform::qt::ReadImage("lev0.bmp");
  ASSERT_EQ(image.format(), QImage::Format_RGB32);
  ASSERT_EQ(image.width(), width);
  ASSERT_EQ(image.height(), height);
  // Mismatches are counted, so a broken load gives one failure instead of up to 1501 * 997.
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      wrong += line[x] != (0xFF000000u | pixels[static_cast<std::size_t>(y) * width + x]) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PictureLoaderTest, ImageOutlivesItsCopiesAndSharesThePixels) {
  write("lev1.bmp",
        EncodeBmp24(2, 2, std::vector<std::uint32_t>{0x112233, 0x445566, 0x778899, 0xAABBCC}));
  QImage copy;
  {
    const QImage image = tolvarn::platform::qt::ReadImage("lev1.bmp");
    copy = image;
    // Compared through constBits, because bits would detach the image from the shared pixels and
    // change its address.
    EXPECT_EQ(copy.constBits(), image.constBits());
  }
  EXPECT_EQ(copy.pixel(1, 1), 0xFFAABBCCu);
  // A writer detaches from the loaded pixels instead of changing them for other holders.
  QImage writer = copy;
  writer.setPixel(0, 0, 0xFF000000u);
  EXPECT_EQ(copy.pixel(0, 0), 0xFF112233u);
}

TEST_F(PictureLoaderTest, ReportsEachFailureNamingTheFileAsGiven) {
  // A header without pixels: the file ends at 54, while four rows of 4 * 3 = 12 bytes would run to
  // 54 + 48 = 102.
  write("lev3.bmp", fixtures::BuildBmp({.width = 4, .height = 4}));
  fs::create_directory("lev4.bmp");
  fs::create_directory("maps");
  struct Case {
    fs::path path;
    ErrorKind kind;
    std::string report;
  };
  // Read back from the system rather than taken from folder_, since the two can differ where the
  // temporary folder is reached through a symbolic link.
  const std::string here = fs::current_path().string();
  const std::vector<Case> cases = {
      {"lev2.bmp", ErrorKind::FileNotFound,
       "File not found: lev2.bmp: there is no such file in " + here},
      {"maps/lev2.bmp", ErrorKind::FileNotFound,
       "File not found: maps/lev2.bmp: there is no such file in " + here + "/maps"},
      {"lev3.bmp/lev2.bmp", ErrorKind::FileNotFound,
       "File not found: lev3.bmp/lev2.bmp: there is no such file in " + here + "/lev3.bmp"},
      {"lev4.bmp", ErrorKind::CannotOpenFile, "Cannot open file: lev4.bmp: not a regular file"},
      {"lev3.bmp", ErrorKind::BadPicture,
       "Bad picture: lev3.bmp: the file ends at byte 54 but its pixel data runs to byte 102"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto [kind, report] = failure(c.path);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(report, c.report);
  }
}

#if defined(__unix__)
TEST_F(PictureLoaderTest, ReportsAPipeInsteadOfWaitingForIt) {
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
  // loader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo("lev5.bmp", 0600), 0);
  const auto [kind, report] = failure("lev5.bmp");
  EXPECT_EQ(kind, ErrorKind::CannotOpenFile);
  EXPECT_EQ(report, "Cannot open file: lev5.bmp: not a regular file");
}

TEST_F(PictureLoaderTest, ReportsAnUnreadableFileWithTheSystemsReason) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root, which may read any file";
  }
  write("lev2.bmp", EncodeBmp24(1, 1, std::vector<std::uint32_t>{0}));
  // Removed only after the file is written. Deleting depends on the rights of the folder, so
  // TearDown can still clear it.
  fs::permissions("lev2.bmp", fs::perms::none);
  const auto [kind, report] = failure("lev2.bmp");
  EXPECT_EQ(kind, ErrorKind::CannotOpenFile);
  EXPECT_EQ(report, "Cannot open file: lev2.bmp: Permission denied");
}

#if defined(__SANITIZE_ADDRESS__)
#define TOLVARN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVARN_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(TOLVARN_ADDRESS_SANITIZER)
// Loads `name` in a child process whose address space leaves 16 MiB free, and exits with
// 3 after printing the report when it is an OutOfMemory one.
[[noreturn]] void LoadWithLittleMemory(const char* name) {
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  // The first number in statm is the total size of the process's address space in pages.
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  // RLIMIT_AS counts what is already mapped, so the current size is added to the 16 MiB. Only the
  // soft limit changes; the hard one stays as getrlimit gave it.
  limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + (16u << 20);
  ::setrlimit(RLIMIT_AS, &limit);
  try {
    tolvarn::platform::qt::ReadImage(name);
  } catch (const FatalError& error) {
    // EXPECT_EXIT matches its pattern against the child's stderr, so the report has to go there.
    std::fprintf(stderr, "%s\n", error.what());
    std::exit(error.kind() == ErrorKind::OutOfMemory ? 3 : 4);
  }
  std::exit(0);
}
#endif

TEST_F(PictureLoaderTest, ReportsOutOfMemoryWhenThePictureCannotBeHeld) {
#if defined(TOLVARN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  // A tiny run-length file of a 4096 x 4096 picture: 64 MiB decoded.
  fixtures::BmpFields picture{.width = 4096,
                              .height = 4096,
                              .bitCount = 8,
                              .compression = 1,
                              .colorsUsed = 1,
                              .palette = {0x000000},
                              .pixels = std::string("\0\1", 2)};
  write("lev0.bmp", fixtures::BuildBmp(picture));
  // The expected report is a regular expression, so special characters in a changed text need
  // escaping.
  EXPECT_EXIT(LoadWithLittleMemory("lev0.bmp"), ::testing::ExitedWithCode(3),
              "Out of memory: lev0.bmp: 67108864 bytes for its 4096 x 4096 pixels cannot be had");

  // Run-length data is read in pieces, so what a file declares or holds past the end of
  // the picture takes no memory: a 4 x 1 picture in a sparse file of 64 MiB or 2 GiB loads
  // within the little memory, or is rejected for its data, not for the memory.
  struct Sparse {
    const char* name;
    std::uint32_t sizeImage;
    // For lev1.bmp this is 4096 bytes more than the declared 64 MiB, so headers, palette and
    // declared data all lie within the file.
    std::uintmax_t fileBytes;
    std::string data;
    int exitCode;
    const char* report;
  };
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end.
  const std::string endOfPicture("\0\1", 2);
  for (const Sparse& c :
       {Sparse{"lev1.bmp", 64u << 20, (std::uintmax_t{64} << 20) + 4096, endOfPicture, 0, ""},
        Sparse{"lev2.bmp", 0, std::uintmax_t{2} << 30, endOfPicture, 0, ""},
        Sparse{"lev3.bmp", 0, std::uintmax_t{2} << 30, "", 4,
               "Bad picture: lev3.bmp: its run-length data at byte 60 ends a "
               "line past the last row"}}) {
    SCOPED_TRACE(c.name);
    fixtures::BmpFields data{.width = 4,
                             .height = 1,
                             .bitCount = 8,
                             .compression = 1,
                             .sizeImage = c.sizeImage,
                             .colorsUsed = 1,
                             .palette = {0x000000},
                             .pixels = c.data};
    write(c.name, fixtures::BuildBmp(data));
    // The added bytes read as zero. In lev3.bmp the data starts at 14 + 40 + 4 = 58: the zero pair
    // there ends the only row, and the pair at 60 ends a line past it, which is the fault
    // reported.
    fs::resize_file(c.name, c.fileBytes);
    EXPECT_EXIT(LoadWithLittleMemory(c.name), ::testing::ExitedWithCode(c.exitCode), c.report);
  }
#endif
}
#endif

}  // namespace
}  // namespace tolvarn::bmp
