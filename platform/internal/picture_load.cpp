// Loading a picture is the same for every backend: the prefetched result where there is
// one for the file, else the backend's own decoding.

#include <optional>
#include <string>
#include <utility>

#include "platform/internal/picture_prefetch.h"
#include "platform/picture.h"

namespace tolvarn::platform {

Picture Picture::load(const std::string& fileName) {
  if (std::optional<Picture> taken = TakePrefetchedPicture(fileName)) {
    return std::move(*taken);
  }
  return decode(fileName);
}

void Picture::prefetch(const std::string& fileName) {
  StartPicturePrefetch(fileName, &Picture::decodeWhole);
}

}  // namespace tolvarn::platform
