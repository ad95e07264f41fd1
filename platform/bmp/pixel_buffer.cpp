#include "platform/bmp/pixel_buffer.h"

#include <mutex>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tolvarn::bmp {
namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a mapping of its own gains nothing over the ordinary allocator.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;
#endif
constexpr std::align_val_t kAlignment{64};

// The kept buffer. Never destroyed, so that a picture released while the program ends can
// still hand its buffer back.
struct Kept {
  std::mutex mutex;
  PixelBuffer buffer;
};
Kept& TheKept() {
  static Kept* const kept = new Kept;
  return *kept;
}

}  // namespace

PixelBuffer PixelBuffer::Reuse(std::size_t bytes) {
  {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    if (!kept.buffer.empty() && kept.buffer.bytes_ >= bytes && bytes != 0) {
      return std::move(kept.buffer);
    }
    kept.buffer = PixelBuffer();
  }
  return Allocate(bytes);
}

void PixelBuffer::Recycle(PixelBuffer buffer) {
  Kept& kept = TheKept();
  const std::lock_guard lock(kept.mutex);
  if (buffer.bytes_ > kept.buffer.bytes_) {
    std::swap(kept.buffer, buffer);
  }
}

PixelBuffer PixelBuffer::Allocate(std::size_t bytes) {
  if (bytes == 0) {
    return {};
  }
#if defined(__linux__)
  if (bytes >= kMapFrom) {
    // Map a huge page more than needed and trim to a huge-page boundary, so that the
    // kernel can back the whole buffer with huge pages.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t span = rounded + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
      return {};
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
    return PixelBuffer(static_cast<std::uint32_t*>(data), bytes, rounded);
  }
#endif
  void* data = ::operator new(bytes, kAlignment, std::nothrow);
  if (data == nullptr) {
    return {};
  }
  return PixelBuffer(static_cast<std::uint32_t*>(data), bytes, 0);
}

PixelBuffer::~PixelBuffer() { Release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void PixelBuffer::Release() noexcept {
  if (data_ == nullptr) {
    return;
  }
#if defined(__linux__)
  if (mapped_ != 0) {
    ::munmap(data_, mapped_);
    data_ = nullptr;
    return;
  }
#endif
  ::operator delete(data_, kAlignment);
  data_ = nullptr;
}

}  // namespace tolvarn::bmp
