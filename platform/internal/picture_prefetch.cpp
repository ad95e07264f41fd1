#include "platform/internal/picture_prefetch.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <future>
#include <system_error>
#include <utility>

#include "catalogue/utf8_path.h"
#include "platform/internal/run_ahead.h"

namespace tolvarn::platform {

namespace {

// What tells whether a file changed between the prefetch and the load that takes it.
struct FileStamp {
  std::filesystem::file_type type = std::filesystem::file_type::none;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type changed{};

  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& fileName) {
  const std::filesystem::path path = PathFromUtf8(fileName);
  FileStamp stamp;
  std::error_code error;
  stamp.type = std::filesystem::status(path, error).type();
  if (stamp.type == std::filesystem::file_type::regular) {
    stamp.size = std::filesystem::file_size(path, error);
    stamp.changed = std::filesystem::last_write_time(path, error);
  }
  return stamp;
}

struct Prefetch {
  std::string fileName;
  FileStamp stamp;
  // A future of std::async waits for its thread when it goes, so the program never ends
  // while the decoding still runs.
  std::future<Picture> picture;
};

Prefetch& ThePrefetch() {
  static Prefetch prefetch;
  return prefetch;
}

}  // namespace

void StartPicturePrefetch(const std::string& fileName, PictureDecoder decode) {
  Prefetch& prefetch = ThePrefetch();
  if (prefetch.picture.valid() || !RunAheadPays()) {
    return;
  }
  prefetch.fileName = fileName;
  prefetch.stamp = StampOf(fileName);
  try {
    prefetch.picture = std::async(std::launch::async, decode, prefetch.fileName);
  } catch (const std::system_error&) {
    // No thread to be had: the load decodes the file itself.
  }
}

std::optional<Picture> TakePrefetchedPicture(const std::string& fileName) {
  Prefetch& prefetch = ThePrefetch();
  if (!prefetch.picture.valid() || fileName != prefetch.fileName) {
    return std::nullopt;
  }
  std::future<Picture> pending = std::move(prefetch.picture);
  Picture picture;
  std::exception_ptr failure;
  try {
    picture = pending.get();
  } catch (...) {
    failure = std::current_exception();
  }
  if (StampOf(fileName) != prefetch.stamp) {
    return std::nullopt;
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  return picture;
}

}  // namespace tolvarn::platform
