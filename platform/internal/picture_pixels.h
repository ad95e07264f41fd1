#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "bmp/bmp_file.h"
#include "bmp/pixel_buffer.h"
#include "bmp/staged_picture.h"
#include "platform/internal/staged_rows.h"
#include "platform/picture.h"

namespace tolvarn::platform {

// A picture held as the codec decoded it, for the backends that draw those rows as they are:
// rows from the top, each pixel 0xFFRRGGBB (the memory layout of a 32-bit top-down DIB, whose
// top byte GDI ignores, and the canvas rows of the page).
struct Picture::Native {
  explicit Native(bmp::DecodedPicture picture)
      : width(picture.width), height(picture.height), pixels(std::move(picture.pixels)) {}
  // A picture of which only the rows that can fail are decoded yet; the rest waits.
  explicit Native(std::unique_ptr<bmp::StagedPicture> staged)
      : width(staged->width()),
        height(staged->height()),
        pixels(staged->takeBuffer()),
        rest(std::move(staged)) {}
  // The memory goes to the next picture: a level switch then faults in no fresh pages.
  ~Native() { bmp::PixelBuffer::recycle(std::move(pixels)); }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  int width = 0;
  int height = 0;
  bmp::PixelBuffer pixels;
  // The rows not decoded yet, written into `pixels`; a drawing asks for the rows it reads.
  StagedRows rest;

  const std::uint32_t* row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
};

}  // namespace tolvarn::platform
