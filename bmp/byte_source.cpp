#include "bmp/byte_source.h"

#include <cstring>

namespace tolvarn::bmp {

void MemorySource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (out.empty()) {
    return;  // an empty span may have no address, which memcpy must not get
  }
  std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

}  // namespace tolvarn::bmp
