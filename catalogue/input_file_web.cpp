// Opening and reading files in a web page: the working folder is the page's own folder on
// its web server. A file is fetched whole, past every cache, when it is opened, and read from
// memory from then on; the program waits for it as for a read from a disk (the page's
// runtime suspends it until the answer is in).

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/fatal_error.h"
#include "catalogue/input_file.h"

namespace {

// How an answer came out; the page's script gives these numbers.
enum Answer { kFile = 0, kNotFound = 1, kRefused = 2, kTooLarge = 3 };

// The outcome of one fetch as the page's script leaves it: the file's bytes (memory from
// malloc, now the caller's), the folder's address and, for a failure, its reason or size.
struct Fetched {
  int answer = kRefused;
  std::uint8_t* bytes = nullptr;
  double size = 0;
  char* folder = nullptr;
  char* reason = nullptr;
};

// clang-format off
// Fetches the file at `name` relative to the page into memory from malloc, growing it as
// the answer comes in, so that no more than a piece of the answer is held twice at a time.
EM_ASYNC_JS(void, tolvarn_fetch_file, (const char* name, int* answer, std::uint8_t** bytes,
                                       double* size, char** folder, char** reason), {
  const folderUrl = new URL(".", document.baseURI).href;
  const fetchWhole = async (url) => {
    let response;
    try {
      const early = Module.firstReads && Module.firstReads[url];
      if (early) delete Module.firstReads[url];
      response = await (early || fetch(new URL(url, document.baseURI).href, { cache: "no-store" }));
    } catch (e) {
      return { kind: 2, reason: "the server cannot be reached (" + e.message + ")" };
    }
    if (response.status === 404) return { kind: 1 };
    if (response.status !== 200) {
      return { kind: 2, reason: "the server answered " + response.status +
                                (response.statusText ? " " + response.statusText : "") };
    }
    // A folder of that name: the server answers with a listing at the folder's address.
    if (response.redirected && new URL(response.url).pathname.endsWith("/")) {
      return { kind: 2, reason: "not a regular file" };
    }
    const announced = Number(response.headers.get("Content-Length"));
    let capacity = announced > 0 && !response.headers.get("Content-Encoding") ? announced : 65536;
    // The module's memory ends at 2 GiB: a larger answer cannot be held, and must not reach
    // malloc, which takes sizes modulo 2^32.
    if (capacity >= 2147483648) return { kind: 3, size: capacity };
    let pointer = _malloc(capacity);
    if (pointer === 0) return { kind: 3, size: capacity };
    let length = 0;
    const reader = response.body.getReader();
    try {
      for (;;) {
        const piece = await reader.read();
        if (piece.done) break;
        const chunk = piece.value;
        if (length + chunk.length > capacity) {
          const grown = Math.max(length + chunk.length, capacity * 2);
          const moved = grown < 2147483648 ? _realloc(pointer, grown) : 0;
          if (moved === 0) {
            _free(pointer);
            reader.cancel();
            return { kind: 3, size: grown };
          }
          pointer = moved;
          capacity = grown;
        }
        HEAPU8.set(chunk, pointer + length);
        length += chunk.length;
      }
    } catch (e) {
      _free(pointer);
      return { kind: 2, reason: "the answer broke off after " + length + " bytes (" + e.message + ")" };
    }
    return { kind: 0, pointer: pointer, size: length };
  };
  const got = await fetchWhole(UTF8ToString(name));
  const text = (s) => {
    const n = lengthBytesUTF8(s) + 1;
    const p = _malloc(n);
    if (p !== 0) stringToUTF8(s, p, n);
    return p;
  };
  HEAP32[answer >> 2] = got.kind;
  HEAPU32[bytes >> 2] = got.kind === 0 ? got.pointer : 0;
  HEAPF64[size >> 3] = got.size || 0;
  HEAPU32[folder >> 2] = text(folderUrl);
  HEAPU32[reason >> 2] = text(got.reason || "");
});
// clang-format on

std::string Take(char* text) {
  std::string taken = text != nullptr ? text : "";
  std::free(text);
  return taken;
}

}  // namespace

namespace tolvarn {

struct InputFile::Handle {
  std::uint8_t* bytes = nullptr;
  ~Handle() { std::free(bytes); }
};

InputFile::InputFile(const std::filesystem::path& path, std::string name)
    : handle_(std::make_unique<Handle>()), name_(std::move(name)) {
  Fetched got;
  tolvarn_fetch_file(path.c_str(), &got.answer, &got.bytes, &got.size, &got.folder, &got.reason);
  handle_->bytes = got.bytes;
  const std::string folder = Take(got.folder);
  const std::string reason = Take(got.reason);
  switch (got.answer) {
    case kFile:
      size_ = static_cast<std::uint64_t>(got.size);
      return;
    case kNotFound:
      throw FatalError(ErrorKind::FileNotFound, name_ + ": there is no such file in " + folder);
    case kTooLarge:
      throw FatalError(ErrorKind::OutOfMemory,
                       name_ + ": " + std::to_string(static_cast<std::uint64_t>(got.size)) +
                           " bytes to hold the file cannot be had");
    default:
      throwCannotOpen(name_, reason);
  }
}

std::size_t InputFile::readUpTo(std::uint64_t offset, std::span<std::uint8_t> out,
                                std::error_code& /*error*/) const noexcept {
  if (offset >= size_) {
    return 0;
  }
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
  std::memcpy(out.data(), handle_->bytes + offset, n);
  return n;
}

InputFile::~InputFile() = default;

}  // namespace tolvarn
