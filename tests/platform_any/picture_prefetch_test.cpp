// Decoding ahead: a load takes the prefetched picture, or its failure, only while the file is
// as it was when the prefetch began; otherwise it decodes the file as it is now.

#include "platform/internal/picture_prefetch.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "catalogue/fatal_error.h"
#include "catalogue/utf8_path.h"
#include "platform/internal/run_ahead.h"
#include "platform/picture.h"

namespace {

namespace fs = std::filesystem;
using tolvarn::ErrorKind;
using tolvarn::FatalError;
using tolvarn::Utf8FromPath;
using tolvarn::platform::Picture;
using tolvarn::platform::RunAheadPays;
using tolvarn::platform::StartPicturePrefetch;
using tolvarn::platform::TakePrefetchedPicture;

// 8 by 1 and 4 by 2 pixels make files of the same size.
std::string Bmp(int width, int height) {
  const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0x336699);
  return tolvarn::bmp::EncodeBmp24(width, height, pixels);
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// What the prefetch's decoding hands over: a picture decoded beforehand, whatever the file
// holds, or a failure; and how often it ran.
struct Decoding {
  Picture picture;
  std::optional<FatalError> failure;
  std::atomic<int> runs = 0;
};
Decoding decoding;

Picture Decode(const std::string&) {
  ++decoding.runs;
  if (decoding.failure) {
    throw *decoding.failure;
  }
  return decoding.picture;
}

// Leaves the process one of the processors it may run on, for as long as it lives; false
// where that cannot be done.
class OneCore {
 public:
  OneCore() {
#if defined(_WIN32)
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &saved_, &system) != 0 && saved_ != 0) {
      pinned_ = SetProcessAffinityMask(GetCurrentProcess(), saved_ & (~saved_ + 1)) != 0;
    }
#else
    CPU_ZERO(&saved_);
    if (sched_getaffinity(0, sizeof(saved_), &saved_) == 0) {
      for (int cpu = 0; cpu < CPU_SETSIZE && !pinned_; ++cpu) {
        if (CPU_ISSET(cpu, &saved_)) {
          cpu_set_t one;
          CPU_ZERO(&one);
          CPU_SET(cpu, &one);
          pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
        }
      }
    }
#endif
  }
  ~OneCore() {
    if (pinned_) {
#if defined(_WIN32)
      SetProcessAffinityMask(GetCurrentProcess(), saved_);
#else
      sched_setaffinity(0, sizeof(saved_), &saved_);
#endif
    }
  }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;

  bool pinned() const { return pinned_; }

 private:
#if defined(_WIN32)
  DWORD_PTR saved_ = 0;
#else
  cpu_set_t saved_;
#endif
  bool pinned_ = false;
};

class PicturePrefetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    folder_ = fs::temp_directory_path() / ("tolvarn-prefetch-" + std::to_string(seed()));
    fs::create_directories(folder_);
    Write(file("wide.bmp"), Bmp(8, 1));
    decoding.picture = Picture::load(Utf8FromPath(file("wide.bmp")));
    decoding.failure.reset();
    decoding.runs = 0;
  }
  // The picture goes first: while rows of it wait to be decoded it holds its file open, and
  // Windows removes no folder that holds an open file.
  void TearDown() override {
    decoding.picture = Picture();
    fs::remove_all(folder_);
  }

  fs::path file(const char* name) const { return folder_ / name; }

  fs::path folder_;
};

struct ChangeCase {
  const char* what;
  std::function<void(const fs::path&)> change;
  bool taken;
};

TEST_F(PicturePrefetchTest, TakenOnlyWhileTheFileIsUnchanged) {
  if (!RunAheadPays()) {
    GTEST_SKIP() << "this process may run on one processor only: nothing is decoded ahead";
  }
  const std::vector<ChangeCase> cases = {
      {"unchanged", [](const fs::path&) {}, true},
      {"rewritten at the same size, later",
       [](const fs::path& path) {
         Write(path, Bmp(4, 2));
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
       },
       false},
      {"rewritten at another size", [](const fs::path& path) { Write(path, Bmp(16, 16)); }, false},
      {"removed", [](const fs::path& path) { fs::remove(path); }, false},
      {"replaced by a folder",
       [](const fs::path& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       false},
  };
  for (const bool failing : {false, true}) {
    for (const ChangeCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (failing ? ", decoding failed" : ""));
      const fs::path path = file("lev0.bmp");
      fs::remove_all(path);
      Write(path, Bmp(8, 1));
      if (failing) {
        decoding.failure.emplace(ErrorKind::BadPicture, "lev0.bmp: not a bitmap");
      }
      StartPicturePrefetch(Utf8FromPath(path), &Decode);
      c.change(path);
      if (!c.taken) {
        EXPECT_EQ(TakePrefetchedPicture(Utf8FromPath(path)), std::nullopt);
      } else if (failing) {
        try {
          TakePrefetchedPicture(Utf8FromPath(path));
          ADD_FAILURE() << "the prefetch's failure was not thrown";
        } catch (const FatalError& error) {
          EXPECT_STREQ(error.what(), "Bad picture: lev0.bmp: not a bitmap");
        }
      } else {
        const std::optional<Picture> taken = TakePrefetchedPicture(Utf8FromPath(path));
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(taken->width(), 8);
      }
      // Served once, taken or not.
      EXPECT_EQ(TakePrefetchedPicture(Utf8FromPath(path)), std::nullopt);
    }
  }
}

TEST_F(PicturePrefetchTest, OneAtATimeAndOnlyForItsOwnFile) {
  if (!RunAheadPays()) {
    GTEST_SKIP() << "this process may run on one processor only: nothing is decoded ahead";
  }
  const fs::path first = file("lev0.bmp");
  const fs::path other = file("lev1.bmp");
  Write(first, Bmp(8, 1));
  Write(other, Bmp(4, 2));
  StartPicturePrefetch(Utf8FromPath(first), &Decode);
  StartPicturePrefetch(Utf8FromPath(other), &Decode);
  EXPECT_EQ(TakePrefetchedPicture(Utf8FromPath(other)), std::nullopt);
  ASSERT_TRUE(TakePrefetchedPicture(Utf8FromPath(first)).has_value());
  EXPECT_EQ(decoding.runs, 1);
  // Taken, it makes room for the next.
  StartPicturePrefetch(Utf8FromPath(other), &Decode);
  EXPECT_TRUE(TakePrefetchedPicture(Utf8FromPath(other)).has_value());
  EXPECT_EQ(decoding.runs, 2);
}

// On one processor the decoding would only take turns with the thread that waits for it.
TEST_F(PicturePrefetchTest, NothingDecodedAheadOnOneProcessor) {
  const fs::path path = file("lev0.bmp");
  Write(path, Bmp(8, 1));
  {
    const OneCore one;
    if (!one.pinned()) {
      GTEST_SKIP() << "the process could not be kept to one processor";
    }
    EXPECT_FALSE(RunAheadPays());
    StartPicturePrefetch(Utf8FromPath(path), &Decode);
  }
  EXPECT_EQ(TakePrefetchedPicture(Utf8FromPath(path)), std::nullopt);
  EXPECT_EQ(decoding.runs, 0);
}

// The backend's own decoding, ahead of its load: the same picture or the same failure.
TEST_F(PicturePrefetchTest, LoadAfterPrefetchGivesWhatALoadAloneGives) {
  const fs::path path = file("lev0.bmp");
  for (const std::string& bytes : {Bmp(16, 4), std::string(70, 'x'), Bmp(3, 5)}) {
    Write(path, bytes);
    std::string alone;
    std::string ahead;
    for (std::string* outcome : {&alone, &ahead}) {
      if (outcome == &ahead) {
        Picture::prefetch(Utf8FromPath(path));
      }
      try {
        const Picture picture = Picture::load(Utf8FromPath(path));
        *outcome = std::to_string(picture.width()) + "x" + std::to_string(picture.height());
      } catch (const FatalError& error) {
        *outcome = error.what();
      }
    }
    EXPECT_EQ(ahead, alone);
    EXPECT_NE(alone, "");
  }
}

}  // namespace
