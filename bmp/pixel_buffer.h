#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvarn::bmp {

// Memory for a decoded picture. A map picture takes tens of megabytes, and faulting in a
// fresh 64 MiB buffer page by page costs more than decoding into it. So where the system
// offers huge pages a fresh buffer asks for them, and a picture's buffer, once released,
// is kept for the next picture: switching between levels then pays for no fresh pages.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  // Fresh memory; an empty buffer when the memory cannot be had.
  static PixelBuffer allocate(std::size_t bytes);
  // The kept buffer when it holds `bytes`, else fresh memory (the kept buffer, too small,
  // is returned to the system first); an empty buffer when the memory cannot be had.
  static PixelBuffer reuse(std::size_t bytes);
  // Keeps the buffer for Reuse, unless the one kept is larger: one buffer is kept, so that
  // memory stays near one picture's. Safe from any thread.
  static void recycle(PixelBuffer buffer);

  ~PixelBuffer();
  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  bool empty() const noexcept { return data_ == nullptr; }
  std::uint32_t* data() const noexcept { return data_; }

 private:
  PixelBuffer(std::uint32_t* data, std::size_t bytes, std::size_t mapped)
      : data_(data), bytes_(bytes), mapped_(mapped) {}
  void release() noexcept;

  std::uint32_t* data_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t mapped_ = 0;  // nonzero when the memory is a mapping of this many bytes
};

}  // namespace tolvarn::bmp
