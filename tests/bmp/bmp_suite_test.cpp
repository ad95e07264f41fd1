// The public BMP suite, kept outside the project: good files must decode as Qt decodes
// them, bad ones must be rejected unless their fault touches no pixel, and questionable
// ones must decode whole or be rejected. Skipped where the suite is absent.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bmp/bmp_decoder.h"
#include "bmp/pixel_buffer.h"
#include "bmp/staged_picture.h"
#include "bmp/vector_level.h"
#include "catalogue/fatal_error.h"
#include "catalogue/utf8_path.h"
#include "platform/qt/image_file.h"

namespace tolvarn::bmp {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = TOLVARN_BMPSUITE_DIR;

struct Outcome {
  std::optional<std::string> rejection;  // the detail of the FatalError, if one was thrown
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  int unwritten = 0;  // pixels that differ between two decodes into different patterns
  int outside = 0;    // writes into the spare pixel after each row
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Outcome Decode(const fs::path& path, const DecodeOptions& options = {}) {
  const std::string bytes = ReadAll(path);
  const MemorySource source({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  Outcome outcome;
  try {
    const BmpDecoder decoder(source, path.filename().string());
    outcome.width = decoder.width();
    outcome.height = decoder.height();
    const std::size_t width = static_cast<std::size_t>(outcome.width);
    const std::size_t stride = width + 1;
    std::vector<std::uint32_t> first(stride * outcome.height, 0x00000000u);
    std::vector<std::uint32_t> second(stride * outcome.height, 0xA5A5A5A5u);
    decoder.decode(first.data(), stride, options);
    decoder.decode(second.data(), stride, options);
    for (std::size_t i = 0; i < first.size(); ++i) {
      if (i % stride == width) {
        outcome.outside += first[i] != 0x00000000u || second[i] != 0xA5A5A5A5u ? 1 : 0;
      } else {
        outcome.unwritten += first[i] != second[i] ? 1 : 0;
        outcome.pixels.push_back(first[i]);
      }
    }
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::BadPicture) << error.what();
    outcome.rejection = error.detail();
  }
  return outcome;
}

std::vector<fs::path> Files(const char* folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kSuite / folder)) {
    if (entry.path().extension() == ".bmp") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void ExpectWhole(const Outcome& outcome) {
  EXPECT_EQ(outcome.unwritten, 0) << "pixels left unwritten";
  EXPECT_EQ(outcome.outside, 0) << "pixels written outside the picture";
}

void ExpectRejected(const Outcome& outcome, const fs::path& path) {
  ASSERT_TRUE(outcome.rejection.has_value()) << "decoded";
  const std::string prefix = path.filename().string() + ": ";
  EXPECT_EQ(outcome.rejection->substr(0, prefix.size()), prefix);
  EXPECT_GT(outcome.rejection->size(), prefix.size()) << "no reason given";
}

// Qt's decoding, opaque; with 16-bit files each channel may differ by up to `tolerance`.
void ExpectAsQt(const Outcome& outcome, const fs::path& path, int tolerance) {
  QImageReader reader(QString::fromStdString(path.string()));
  const QImage qt = reader.read().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(qt.isNull()) << reader.errorString().toStdString();
  ASSERT_EQ(qt.width(), outcome.width);
  ASSERT_EQ(qt.height(), outcome.height);
  int different = 0;
  for (int y = 0; y < qt.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(qt.constScanLine(y));
    for (int x = 0; x < qt.width(); ++x) {
      const std::uint32_t ours = outcome.pixels[static_cast<std::size_t>(y) * outcome.width + x];
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((ours >> shift) & 0xFF);
        const int b = static_cast<int>((line[x] >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
          ++different;
          break;
        }
      }
    }
  }
  EXPECT_EQ(different, 0);
}

class BmpSuiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kSuite)) {
      GTEST_SKIP() << "the BMP suite is not at " << kSuite.string();
    }
  }
};

TEST_F(BmpSuiteTest, GoodFilesDecodeAsQtDecodesThem) {
  for (const fs::path& path : Files("g")) {
    SCOPED_TRACE(path.filename().string());
    const Outcome outcome = Decode(path);
    ASSERT_FALSE(outcome.rejection.has_value()) << *outcome.rejection;
    ExpectWhole(outcome);
    // Qt widens 5- and 6-bit channels by shifting (31 becomes 248); ours scale exactly
    // (31 becomes 255), so the two may differ by up to 7.
    const bool sixteenBit = ReadAll(path)[28] == 16;
    ExpectAsQt(outcome, path, sixteenBit ? 7 : 0);
    // The loader, reading the file in bands, gives the same pixels.
    const QImage loaded = tolvarn::platform::qt::ReadImage(tolvarn::Utf8FromPath(path));
    ASSERT_EQ(loaded.width(), outcome.width);
    for (int y = 0; y < loaded.height(); ++y) {
      const auto* line = reinterpret_cast<const std::uint32_t*>(loaded.constScanLine(y));
      ASSERT_TRUE(
          std::equal(line, line + loaded.width(),
                     outcome.pixels.begin() + static_cast<std::ptrdiff_t>(y) * outcome.width))
          << "row " << y;
    }
  }
}

TEST_F(BmpSuiteTest, BadFilesAreRejectedUnlessTheFaultTouchesNoPixel) {
  // Wrong density values and a wrong file-size field: fields that no pixel depends on.
  const std::set<std::string> harmless = {"baddens1.bmp", "baddens2.bmp", "badfilesize.bmp"};
  for (const fs::path& path : Files("b")) {
    SCOPED_TRACE(path.filename().string());
    const Outcome outcome = Decode(path);
    if (harmless.count(path.filename().string()) != 0) {
      ASSERT_FALSE(outcome.rejection.has_value()) << *outcome.rejection;
      ExpectWhole(outcome);
      ExpectAsQt(outcome, path, 0);
    } else {
      ExpectRejected(outcome, path);
    }
  }
}

TEST_F(BmpSuiteTest, QuestionableFilesDecodeWholeOrAreRejected) {
  // Huffman, JPEG, PNG and 24-bit run-length compression and 64-bit pixels are not
  // supported; every other variant decodes.
  const std::set<std::string> unsupported = {"pal1huffmsb.bmp", "rgb24jpeg.bmp", "rgb24png.bmp",
                                             "rgb24rle24.bmp", "rgba64.bmp"};
  for (const fs::path& path : Files("q")) {
    SCOPED_TRACE(path.filename().string());
    const Outcome outcome = Decode(path);
    if (unsupported.count(path.filename().string()) != 0) {
      ExpectRejected(outcome, path);
    } else {
      ASSERT_FALSE(outcome.rejection.has_value()) << *outcome.rejection;
      ExpectWhole(outcome);
    }
  }
}

TEST_F(BmpSuiteTest, EveryFileDecodesAlikeWhateverTheThreadsAndPieces) {
  // One thread reading the run-length data in one piece against shares and pieces that
  // fall everywhere: the same pixels, or the same first fault.
  for (const char* folder : {"g", "b", "q"}) {
    for (const fs::path& path : Files(folder)) {
      SCOPED_TRACE(path.filename().string());
      const Outcome whole = Decode(path, DecodeOptions{1, std::size_t{1} << 30});
      for (const DecodeOptions options :
           {DecodeOptions{2, 0}, DecodeOptions{3, 1}, DecodeOptions{16, 7}}) {
        const Outcome split = Decode(path, options);
        EXPECT_EQ(split.rejection, whole.rejection) << options.threads << " threads";
        EXPECT_EQ(split.pixels, whole.pixels) << options.threads << " threads";
        if (!split.rejection) {
          ExpectWhole(split);
        }
      }
    }
  }
}

TEST_F(BmpSuiteTest, EveryFileDecodesAlikeAtEveryVectorLevel) {
  // The vector kernels against the plain ones: the same pixels, or the same first fault.
  for (const char* folder : {"g", "b", "q"}) {
    for (const fs::path& path : Files(folder)) {
      SCOPED_TRACE(path.filename().string());
      const Outcome plain = Decode(path, DecodeOptions{1, 0, VectorLevel::Plain});
      for (const VectorLevel level : {VectorLevel::Sse2, VectorLevel::Ssse3, VectorLevel::Avx2}) {
        const Outcome vector = Decode(path, DecodeOptions{1, 0, level});
        EXPECT_EQ(vector.rejection, plain.rejection) << "level " << static_cast<int>(level);
        EXPECT_EQ(vector.pixels, plain.pixels) << "level " << static_cast<int>(level);
        if (!vector.rejection) {
          ExpectWhole(vector);
        }
      }
    }
  }
}

// The reason of a rejection, without the file's name before it.
std::optional<std::string> Reason(const std::optional<std::string>& rejection) {
  if (!rejection) {
    return std::nullopt;
  }
  return rejection->substr(rejection->find(": ") + 2);
}

TEST_F(BmpSuiteTest, EveryFileDecodesAlikeInStages) {
  // A band of rows first, as a view asks for them, then the rest: the rows asked for hold
  // their pixels at once, and in the end every pixel is that of a whole decode. Every fault
  // is found before any row is asked for. The memory handed over holds a pattern, so that
  // a row never written shows.
  for (const char* folder : {"g", "b", "q"}) {
    for (const fs::path& path : Files(folder)) {
      SCOPED_TRACE(path.filename().string());
      const Outcome whole = Decode(path);
      const std::size_t count = static_cast<std::size_t>(whole.width) * whole.height;
      PixelBuffer spoilt = PixelBuffer::allocate(std::max<std::size_t>(4 * count, 4));
      std::fill(spoilt.data(), spoilt.data() + std::max<std::size_t>(count, 1), 0x00A5A5A5u);
      PixelBuffer::recycle(std::move(spoilt));
      std::optional<std::string> rejection;
      try {
        StagedPicture staged(tolvarn::Utf8FromPath(path));
        ASSERT_FALSE(whole.rejection.has_value()) << "opened in stages: " << *whole.rejection;
        const int top = staged.height() / 3;
        const int bottom = staged.height() / 2 + 1;
        staged.decodeRows(top, bottom);
        ASSERT_TRUE(staged.holds(top, bottom));
        const std::size_t width = static_cast<std::size_t>(staged.width());
        ASSERT_TRUE(std::equal(staged.pixels() + top * width, staged.pixels() + bottom * width,
                               whole.pixels.begin() + static_cast<std::ptrdiff_t>(top * width)))
            << "the band asked for";
        staged.decodeRest();
        ASSERT_TRUE(staged.complete());
        EXPECT_TRUE(std::equal(staged.pixels(), staged.pixels() + count, whole.pixels.begin()));
        PixelBuffer::recycle(staged.takeBuffer());
      } catch (const FatalError& error) {
        rejection = error.detail();
      }
      EXPECT_EQ(Reason(rejection), Reason(whole.rejection));
    }
  }
}

}  // namespace
}  // namespace tolvarn::bmp
