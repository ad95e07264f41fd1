#pragma once

#include <array>
#include <cstdint>

#include "bmp/vector_level.h"

namespace tolvarn::bmp {

// Looks up `count` 8-bit colour indexes in a palette of 256 entries.
void LookUp8(const std::uint8_t* indexes, std::uint32_t* out, int count,
             const std::uint32_t* palette, VectorLevel level);

// Looks up 4-bit colour indexes, two a byte with the first pixel in the high nibble, in the
// first 16 entries of a palette.
class Palette4 {
 public:
  explicit Palette4(const std::uint32_t* palette);

  // The colours of `count` pixels from `bytes` on.
  void lookUp(const std::uint8_t* bytes, std::uint32_t* out, int count, VectorLevel level) const;

  // The two colours of a byte's pixels, as they lie in memory.
  std::uint64_t pair(std::uint8_t byte) const;

 private:
  void lookUpPlain(const std::uint8_t* bytes, std::uint32_t* out, int count) const;

  std::array<std::uint32_t, 512> pairs_{};
  // Byte k of the 16 colours, as a vector shuffle looks them up.
  alignas(16) std::array<std::array<std::uint8_t, 16>, 4> planes_{};
};

}  // namespace tolvarn::bmp
