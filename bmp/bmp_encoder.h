#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tolvarn::bmp {

// Encodes a picture as an uncompressed 24-bit bottom-up BMP file. pixels holds
// width * height values 0xRRGGBB, row by row from the top. Used to write demo maps and
// test fixtures.
std::string EncodeBmp24(int width, int height, std::span<const std::uint32_t> pixels);

}  // namespace tolvarn::bmp
