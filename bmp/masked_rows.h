#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "bmp/bmp_format.h"
#include "bmp/vector_level.h"

namespace tolvarn::bmp {

// The value of a stored pixel of 2 or 4 bytes, little-endian.
inline std::uint32_t Load16(const std::uint8_t* p) {
  std::uint16_t value;
  std::memcpy(&value, p, 2);
  if constexpr (std::endian::native == std::endian::big) {
    value = static_cast<std::uint16_t>(value >> 8 | value << 8);
  }
  return value;
}
inline std::uint32_t Load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Channels of at most 8 bits, red, green and blue: each expands exactly to 8 bits as
// ((pixel >> shift & mask) * scale + bias) >> 8.
struct ScaleSet {
  std::array<int, 3> shift{};
  std::array<std::uint32_t, 3> mask{};
  std::array<std::uint32_t, 3> scale{};
  std::array<std::uint32_t, 3> bias{};
};

// The scale set of the channels, when each has at most 8 bits.
std::optional<ScaleSet> ScaleChannels(const std::array<Channel, 3>& channels);

// Converts `width` pixels of 2 or 4 bytes (`Bytes`) whose channels the scale set describes.
// `whole` says every channel has 8 bits: shifts alone.
template <int Bytes>
void ConvertByShifts(const std::uint8_t* row, std::uint32_t* out, int width, bool whole,
                     const ScaleSet& s, VectorLevel level);

}  // namespace tolvarn::bmp
