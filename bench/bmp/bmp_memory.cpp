// Peak memory while loading a map picture, with our loader and with Qt's reader, against
// the file's size plus the decoded picture's. Each load runs in a fresh child process,
// which reports how far its peak resident size (VmHWM) rose above its resident size just
// before the load.
//
//   bmp_memory                 writes the benchmark files and measures each of them
//   bmp_memory loader|qt FILE  one measurement, printed as "<growth> <peak>" in bytes
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bmp/bench_files.h"
#include "catalogue/utf8_path.h"
#include "platform/qt/image_file.h"

namespace {

namespace fs = std::filesystem;
using tolvarn::bmp::bench::BenchFile;

// A field of /proc/self/status in bytes, e.g. "VmHWM".
long long Status(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long long kib = 0;
  while (status >> name) {
    if (name == field + ":") {
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 10, '\n');
  }
  return -1;
}

int Measure(const std::string& loader, const std::string& path) {
  const long long before = Status("VmRSS");
  QImage image;
  if (loader == "loader") {
    image = tolvarn::platform::qt::ReadImage(tolvarn::Utf8FromPath(path));
  } else {
    QImageReader::setAllocationLimit(1024);
    image = QImageReader(QString::fromStdString(path)).read();
    // Qt keeps 8-bit and smaller pictures indexed: the loader's RGB32 is the like for like.
    if (!image.isNull() && image.format() != QImage::Format_RGB32) {
      image.convertTo(QImage::Format_RGB32);
    }
  }
  if (image.isNull()) {
    return 1;
  }
  const long long peak = Status("VmHWM");
  std::printf("%lld %lld\n", peak - before, peak);
  return 0;
}

// Runs one measurement in a child and returns its growth and peak, in bytes.
bool RunChild(const std::string& loader, const fs::path& file, long long& growth, long long& peak) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    return false;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::execl("/proc/self/exe", "bmp_memory", loader.c_str(), file.c_str(),
            static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(pipeEnds[1]);
  char text[64] = {};
  const ssize_t n = ::read(pipeEnds[0], text, sizeof text - 1);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(text, "%lld %lld", &growth, &peak) == 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    return Measure(argv[1], argv[2]);
  }
  const fs::path folder =
      fs::temp_directory_path() / ("tolvarn-picture-memory-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::printf("%-14s %-7s %10s %10s %10s %10s %8s\n", "file", "reader", "file MB", "decoded MB",
              "growth MB", "peak MB", "growth/(file+decoded)");
  int failures = 0;
  for (const BenchFile& file : tolvarn::bmp::bench::MakeBenchFiles(folder)) {
    const double fileBytes = static_cast<double>(fs::file_size(file.path));
    const double decodedBytes = 4.0 * file.width * file.height;
    for (const char* loader : {"loader", "qt"}) {
      long long growth = 0;
      long long peak = 0;
      if (!RunChild(loader, file.path, growth, peak)) {
        std::printf("%-14s %-7s failed\n", file.label.c_str(), loader);
        ++failures;
        continue;
      }
      std::printf("%-14s %-7s %10.1f %10.1f %10.1f %10.1f %8.2f\n", file.label.c_str(), loader,
                  fileBytes / 1e6, decodedBytes / 1e6, static_cast<double>(growth) / 1e6,
                  static_cast<double>(peak) / 1e6,
                  static_cast<double>(growth) / (fileBytes + decodedBytes));
    }
  }
  fs::remove_all(folder);
  return failures == 0 ? 0 : 1;
}
