// Loading a map picture: our loader against Qt's reader and against the floor, reading the
// file into a ready buffer and copying the decoded size into another ready buffer. The
// files are written to a temporary folder and read once first, so they are warm in the
// page cache. Compare the loader with the floor and with Qt's reader of the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bmp/bench_files.h"
#include "platform/bmp/bmp_decoder.h"
#include "platform/bmp/bmp_loader.h"
#include "platform/bmp/byte_source.h"
#include "platform/bmp/pixel_buffer.h"

namespace tolvarn::bmp::bench {
namespace {

namespace fs = std::filesystem;

// Reads the whole file into `buffer`, which is large enough.
void ReadWhole(const fs::path& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::size_t done = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data() + done, buffer.size() - done)) > 0;) {
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  benchmark::DoNotOptimize(done);
}

void Floor(benchmark::State& state, const BenchFile& file) {
  std::vector<char> bytes(fs::file_size(file.path), 1);
  std::vector<char> decoded(std::size_t{4} * file.width * file.height, 1);
  std::vector<char> target(decoded.size(), 1);
  for (auto _ : state) {
    ReadWhole(file.path, bytes);
    std::memcpy(target.data(), decoded.data(), decoded.size());
    benchmark::ClobberMemory();
  }
}

void Loader(benchmark::State& state, const BenchFile& file) {
  for (auto _ : state) {
    const QImage image = LoadPicture(file.path);
    benchmark::DoNotOptimize(image.constBits());
  }
}

// The decoder with a given number of threads, into a fresh buffer as the loader uses: how
// the load scales down to machines with fewer cores.
void Threads(benchmark::State& state, const BenchFile& file) {
  const DecodeOptions options{static_cast<unsigned>(state.range(0)), 0};
  for (auto _ : state) {
    const FileSource source(file.path, file.path.string());
    const BmpDecoder decoder(source, file.path.string());
    const PixelBuffer buffer = PixelBuffer::Allocate(std::size_t{4} * file.width * file.height);
    decoder.Decode(buffer.data(), static_cast<std::size_t>(file.width), options);
    benchmark::DoNotOptimize(buffer.data());
  }
}

void QtReader(benchmark::State& state, const BenchFile& file) {
  for (auto _ : state) {
    QImageReader reader(QString::fromStdString(file.path.string()));
    const QImage image = reader.read();
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace
}  // namespace tolvarn::bmp::bench

int main(int argc, char** argv) {
  using namespace tolvarn::bmp::bench;
  benchmark::Initialize(&argc, argv);
  const fs::path folder =
      fs::temp_directory_path() / ("tolvarn-picture-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Qt's reader refuses pictures beyond its allocation limit, 256 MB by default.
  QImageReader::setAllocationLimit(1024);
  const std::vector<BenchFile> files = MakeBenchFiles(folder);
  for (const BenchFile& file : files) {
    std::vector<char> warm(fs::file_size(file.path));
    ReadWhole(file.path, warm);
    benchmark::RegisterBenchmark(("floor/" + file.label).c_str(), Floor, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("loader/" + file.label).c_str(), Loader, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("qt/" + file.label).c_str(), QtReader, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("threads/4096x4096x24", Threads, files.front())
      ->RangeMultiplier(2)
      ->Range(1, 16)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(folder);
  return 0;
}
