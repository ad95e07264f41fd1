#pragma once

#include <cstddef>

namespace tolvarn::bmp {

// Memory for a large buffer in pages of its own, laid out so that the system can back it
// with huge pages. Null where the system offers none, for a buffer too small to gain from
// them, or when the memory cannot be had; `mapped` is then 0, else the bytes to give back.
void* MapHugePages(std::size_t bytes, std::size_t& mapped) noexcept;
// Gives back memory that MapHugePages returned, with its `mapped` length.
void UnmapHugePages(void* data, std::size_t mapped) noexcept;

}  // namespace tolvarn::bmp
