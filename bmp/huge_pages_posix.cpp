#include <cstdint>

#include "bmp/huge_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tolvarn::bmp {

#if defined(__linux__)

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a mapping of its own gains nothing over the ordinary allocator.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;

}  // namespace

void* MapHugePages(std::size_t bytes, std::size_t& mapped) noexcept {
  mapped = 0;
  if (bytes < kMapFrom) {
    return nullptr;
  }
  // Map a huge page more than needed and trim to a huge-page boundary, so that the kernel
  // can back the whole buffer with huge pages.
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  const std::size_t span = rounded + kHugePage;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    return nullptr;
  }
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) {
    ::munmap(raw, aligned - start);
  }
  const std::uintptr_t end = start + span;
  if (end > aligned + rounded) {
    ::munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
  }
  auto* data = reinterpret_cast<void*>(aligned);
  // Only advice: without huge pages the buffer works the same, more slowly.
  ::madvise(data, rounded, MADV_HUGEPAGE);
  mapped = rounded;
  return data;
}

void UnmapHugePages(void* data, std::size_t mapped) noexcept { ::munmap(data, mapped); }

#else

// Huge pages are asked for by a call of Linux's own; elsewhere the allocator serves.
void* MapHugePages(std::size_t, std::size_t& mapped) noexcept {
  mapped = 0;
  return nullptr;
}

void UnmapHugePages(void*, std::size_t) noexcept {}

#endif

}  // namespace tolvarn::bmp
