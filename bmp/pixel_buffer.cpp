/*
 * Gives out move-only pixel memory, from a huge-page mapping if one is had and otherwise from the
 * aligned operator new; mapped_ records which, so that release frees it the matching way. One
 * spare buffer sits behind a mutex: recycle puts it there and reuse takes it out. Moves hand over
 * ownership and clear the source, so a block is freed once.
 */
#include "bmp/pixel_buffer.h"

#include <mutex>
#include <new>
#include <utility>

#include "bmp/huge_pages.h"

namespace tolvarn::bmp {
namespace {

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

PixelBuffer PixelBuffer::reuse(std::size_t bytes) {
  {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    // The buffer may be larger than asked for. Moving it out leaves the slot empty, so two callers
    // cannot get the same memory.
    if (!kept.buffer.empty() && kept.buffer.bytes_ >= bytes && bytes != 0) {
      return std::move(kept.buffer);
    }
    kept.buffer = PixelBuffer();
  }
  return allocate(bytes);
}

void PixelBuffer::recycle(PixelBuffer buffer) {
  Kept& kept = TheKept();
  const std::lock_guard lock(kept.mutex);
  // An empty slot has 0 bytes, so it takes any non-empty buffer. After a swap the smaller one is
  // in the parameter and is freed with it.
  if (buffer.bytes_ > kept.buffer.bytes_) {
    std::swap(kept.buffer, buffer);
  }
}

PixelBuffer PixelBuffer::allocate(std::size_t bytes) {
  if (bytes == 0) {
    return {};
  }
  std::size_t mapped = 0;
  if (void* pages = MapHugePages(bytes, mapped)) {
    return PixelBuffer(static_cast<std::uint32_t*>(pages), bytes, mapped);
  }
  void* data = ::operator new(bytes, kAlignment, std::nothrow);
  if (data == nullptr) {
    return {};
  }
  return PixelBuffer(static_cast<std::uint32_t*>(data), bytes, 0);
}

PixelBuffer::~PixelBuffer() { release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void PixelBuffer::release() noexcept {
  if (data_ == nullptr) {
    return;
  }
  if (mapped_ != 0) {
    UnmapHugePages(data_, mapped_);
    data_ = nullptr;
    return;
  }
  ::operator delete(data_, kAlignment);
  data_ = nullptr;
}

}  // namespace tolvarn::bmp
