// Loading a map picture, for every way the decoder converts pixels: the decoder into fresh
// memory on one thread (decoder/FILE/1) and on the threads it chooses (decoder/FILE/0), the
// loader (which reuses the memory of the picture it loaded before), and Qt's reader with its
// result converted to the loader's RGB32, each against the floor: one thread reading the
// file in 256 KiB pieces and writing 4 bytes a pixel into fresh memory. The files are
// written to a temporary folder and read once first, so they are warm in the page cache.
// Quote each figure as a ratio to the floor of the same file in the same run (ratios.py);
// run it under `taskset -c 0` for one core.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bmp/bench_files.h"
#include "bmp/bmp_decoder.h"
#include "bmp/byte_source.h"
#include "bmp/pixel_buffer.h"
#include "catalogue/utf8_path.h"
#include "platform/qt/image_file.h"

namespace tolvarn::bmp::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPiece = std::size_t{256} << 10;

// Reads the file in pieces into `piece` and hands each piece's size to `use`.
template <typename Use>
void ReadInPieces(const fs::path& path, std::vector<char>& piece, Use use) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  for (ssize_t n; (n = ::read(fd, piece.data(), piece.size())) > 0;) {
    use(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

void Floor(benchmark::State& state, const BenchFile& file) {
  const std::size_t fileBytes = fs::file_size(file.path);
  const std::size_t decodedBytes = std::size_t{4} * file.width * file.height;
  std::vector<char> piece(kPiece);
  for (auto _ : state) {
    const PixelBuffer buffer = PixelBuffer::allocate(decodedBytes);
    auto* out = reinterpret_cast<char*>(buffer.data());
    std::size_t read = 0;
    std::size_t written = 0;
    // Each piece writes its share of the pixels, as a decoder of bands does.
    ReadInPieces(file.path, piece, [&](std::size_t n) {
      read += n;
      const std::size_t upTo = decodedBytes * read / fileBytes;
      std::memset(out + written, piece[0], upTo - written);
      written = upTo;
    });
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

void Loader(benchmark::State& state, const BenchFile& file) {
  for (auto _ : state) {
    const QImage image = tolvarn::platform::qt::ReadImage(tolvarn::Utf8FromPath(file.path));
    benchmark::DoNotOptimize(image.constBits());
  }
}

// The decoder with a given number of threads, into fresh memory as the loader uses.
void Decoder(benchmark::State& state, const BenchFile& file) {
  const DecodeOptions options{static_cast<unsigned>(state.range(0)), 0};
  for (auto _ : state) {
    const FileSource source(file.path, file.path.string());
    const BmpDecoder decoder(source, file.path.string());
    const PixelBuffer buffer = PixelBuffer::allocate(std::size_t{4} * file.width * file.height);
    decoder.decode(buffer.data(), static_cast<std::size_t>(file.width), options);
    benchmark::DoNotOptimize(buffer.data());
  }
}

// Qt's reader keeps 8-bit and smaller pictures indexed, and pictures with an alpha mask
// in a format of its own: the conversion to RGB32 is part of a like-for-like load.
void QtReader(benchmark::State& state, const BenchFile& file) {
  for (auto _ : state) {
    QImageReader reader(QString::fromStdString(file.path.string()));
    QImage image = reader.read();
    if (image.format() != QImage::Format_RGB32) {
      image.convertTo(QImage::Format_RGB32);
    }
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace
}  // namespace tolvarn::bmp::bench

int main(int argc, char** argv) {
  using namespace tolvarn::bmp::bench;
  benchmark::Initialize(&argc, argv);
  const fs::path folder =
      fs::temp_directory_path() / ("tolvarn-bmp-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Qt's reader refuses pictures beyond its allocation limit, 256 MB by default.
  QImageReader::setAllocationLimit(1024);
  const std::vector<BenchFile> files = MakeBenchFiles(folder);
  for (const BenchFile& file : files) {
    std::vector<char> warm(kPiece);
    ReadInPieces(file.path, warm, [](std::size_t) {});
    benchmark::RegisterBenchmark(("floor/" + file.label).c_str(), Floor, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("loader/" + file.label).c_str(), Loader, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("decoder/" + file.label).c_str(), Decoder, file)
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("qt/" + file.label).c_str(), QtReader, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("threads/4096x4096x24", Decoder, files.front())
      ->RangeMultiplier(2)
      ->Range(1, 16)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(folder);
  return 0;
}
