// Loading a picture is the same for every backend: the prefetched result where there is
// one for the file, else the backend's own decoding.

#include <optional>
#include <string>
#include <utility>

#include "platform/internal/picture_prefetch.h"
#include "platform/picture.h"

namespace tolvarn::platform {

Picture Picture::Load(const std::string& fileName) {
  if (std::optional<Picture> taken = detail::TakePrefetchedPicture(fileName)) {
    return std::move(*taken);
  }
  return Decode(fileName);
}

void Picture::Prefetch(const std::string& fileName) {
  detail::StartPicturePrefetch(fileName, &Picture::DecodeWhole);
}

}  // namespace tolvarn::platform
