#include "bmp/huge_pages.h"

namespace tolvarn::bmp {

// Windows grants large pages only to a process that holds the privilege to lock pages in
// memory, which a player's program does not: the allocator serves every buffer.
void* MapHugePages(std::size_t, std::size_t& mapped) noexcept {
  mapped = 0;
  return nullptr;
}

void UnmapHugePages(void*, std::size_t) noexcept {}

}  // namespace tolvarn::bmp
