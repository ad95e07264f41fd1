#pragma once

#include <optional>
#include <string>

#include "platform/picture.h"

namespace tolvarn::platform {

// A backend's whole load of a picture file: its pixels, or a FatalError naming the file.
using PictureDecoder = Picture (*)(const std::string& fileName);

// Starts `decode` of `fileName` on a thread of its own, unless another prefetch waits to be
// taken, the address space is limited or no thread can be had.
void StartPicturePrefetch(const std::string& fileName, PictureDecoder decode);

// The prefetched picture when `fileName` is the prefetched file and the file is as it was
// when the prefetch began (same kind, size and time of last change): waits for the decoding
// to end, then hands over its picture or throws its failure. Nothing otherwise; a prefetch
// of another file stays for its own load, and a prefetch serves one load.
std::optional<Picture> TakePrefetchedPicture(const std::string& fileName);

}  // namespace tolvarn::platform
