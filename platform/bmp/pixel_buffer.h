#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvarn::bmp {

// Memory for a decoded picture. A map picture takes tens of megabytes, so where the
// system offers huge pages the buffer asks for them: faulting in a fresh 64 MiB buffer
// page by page costs more than decoding into it.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  // An empty buffer when the memory cannot be had.
  static PixelBuffer Allocate(std::size_t bytes);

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
  void Release() noexcept;

  std::uint32_t* data_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t mapped_ = 0;  // nonzero when the memory is a mapping of this many bytes
};

}  // namespace tolvarn::bmp
