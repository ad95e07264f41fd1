#pragma once

#include <cstdint>

namespace tolvarn::demo {

// A well-mixed 32-bit hash of a grid point and a seed: the randomness of the demo maps,
// the same on every run and every machine.
inline std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  h *= 0x27D4EB2Du;
  h ^= h >> 16;
  return h;
}

}  // namespace tolvarn::demo
