// Feeds arbitrary bytes to the BMP decoder. Besides the sanitizers' findings it stops on
// any failure other than a BadPicture naming the file, on a pixel left unwritten, and on
// two decodes that disagree: one thread with the processor's vector kernels, against
// threads and bands that split the work everywhere with the plain kernels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bmp/bmp_decoder.h"
#include "bmp/vector_level.h"
#include "catalogue/fatal_error.h"

namespace {

using tolvarn::ErrorKind;
using tolvarn::FatalError;
using tolvarn::bmp::BmpDecoder;
using tolvarn::bmp::DecodeOptions;
using tolvarn::bmp::MemorySource;
using tolvarn::bmp::VectorLevel;

// Larger pictures decode alike but slowly; the fuzzer gains more from many small ones.
constexpr std::size_t kMaxPixels = std::size_t{1} << 18;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "bmp_fuzzer: %s: %s\n", what, detail.c_str());
  std::abort();
}

void CheckRejection(const FatalError& error) {
  if (error.kind() != ErrorKind::BadPicture || error.detail().rfind("fuzz.bmp: ", 0) != 0 ||
      error.detail().size() <= 10) {
    Fail("unexpected failure", error.what());
  }
}

// The decoded pixels, or the rejection's detail.
struct Result {
  std::vector<std::uint32_t> pixels;
  std::optional<std::string> rejection;
};

Result Decode(const BmpDecoder& decoder, std::uint32_t fill, const DecodeOptions& options) {
  Result result;
  result.pixels.assign(static_cast<std::size_t>(decoder.width()) * decoder.height(), fill);
  try {
    decoder.decode(result.pixels.data(), static_cast<std::size_t>(decoder.width()), options);
  } catch (const FatalError& error) {
    CheckRejection(error);
    result.rejection = error.detail();
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemorySource source({data, size});
  std::optional<BmpDecoder> decoder;
  try {
    decoder.emplace(source, "fuzz.bmp");
  } catch (const FatalError& error) {
    CheckRejection(error);
    return 0;
  }
  if (static_cast<std::size_t>(decoder->width()) * decoder->height() > kMaxPixels) {
    return 0;
  }
  const Result whole = Decode(*decoder, 0x00000000u, DecodeOptions{1, 0});
  const Result split = Decode(*decoder, 0xA5A5A5A5u, DecodeOptions{3, 1, VectorLevel::Plain});
  if (whole.rejection != split.rejection) {
    Fail("the splits disagree on the rejection",
         whole.rejection.value_or("(decoded)") + " / " + split.rejection.value_or("(decoded)"));
  }
  if (!whole.rejection && whole.pixels != split.pixels) {
    Fail("pixels left unwritten or the splits disagree",
         std::to_string(decoder->width()) + " x " + std::to_string(decoder->height()));
  }
  return 0;
}
