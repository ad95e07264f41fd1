// Decoding each kind of map picture on one thread, from memory into memory that is already
// faulted in: per file, the median milliseconds of a number of decodes, with the best vector
// instructions and with none. Built natively and for WebAssembly (run in node), so that
// decode_ratios.py can give the WebAssembly times as ratios to the native ones of the same
// run. Prints one line per file and level: "LABEL best|plain MILLISECONDS".

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bmp/bench_files.h"
#include "bmp/bmp_decoder.h"
#include "bmp/byte_source.h"
#include "bmp/vector_level.h"

namespace {

namespace fs = std::filesystem;
using tolvarn::bmp::VectorLevel;

double MedianMilliseconds(const tolvarn::bmp::BmpDecoder& decoder, std::vector<std::uint32_t>& out,
                          VectorLevel level, int rounds) {
  const tolvarn::bmp::DecodeOptions options{.threads = 1, .vectors = level};
  decoder.decode(out.data(), static_cast<std::size_t>(decoder.width()), options);
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    decoder.decode(out.data(), static_cast<std::size_t>(decoder.width()), options);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
  return times[static_cast<std::size_t>(rounds / 2)];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const fs::path folder = fs::temp_directory_path() / "tolvarn-decode-timing";
  fs::create_directories(folder);
  for (const auto& file : tolvarn::bmp::bench::MakeBenchFiles(folder)) {
    std::ifstream in(file.path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    fs::remove(file.path);
    const tolvarn::bmp::MemorySource source(bytes);
    const tolvarn::bmp::BmpDecoder decoder(source, file.label);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(file.width) *
                                   static_cast<std::size_t>(file.height));
    for (const VectorLevel level : {VectorLevel::Avx2, VectorLevel::Plain}) {
      std::printf("%s %s %.3f\n", file.label.c_str(),
                  level == VectorLevel::Plain ? "plain" : "best",
                  MedianMilliseconds(decoder, out, level, rounds));
      std::fflush(stdout);
    }
  }
  fs::remove_all(folder);
  return 0;
}
