#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/bmp/pixel_buffer.h"
#include "platform/picture.h"

namespace tolvarn::platform {

// A decoded picture: rows from the top, each pixel 0xFFRRGGBB as the codec writes it.
struct Picture::Native {
  Native() = default;
  // The memory goes to the next picture: a level switch then takes no fresh memory.
  ~Native() { bmp::PixelBuffer::Recycle(std::move(pixels)); }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  int width = 0;
  int height = 0;
  bmp::PixelBuffer pixels;

  const std::uint32_t* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
};

}  // namespace tolvarn::platform
