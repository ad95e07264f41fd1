#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvarn::bmp::fixtures {

// Every field of a BMP file, so that a test can write any variant, valid or not.
struct BmpFields {
  std::uint32_t infoSize = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;
  std::uint32_t colorsUsed = 0;
  // Written inside a header of 52 bytes or more, otherwise right after the header.
  std::vector<std::uint32_t> masks{};
  // 0xRRGGBB; three bytes an entry after a 12-byte header, four after the others.
  std::vector<std::uint32_t> palette{};
  // Where the pixel data starts; by default right after the palette.
  std::optional<std::uint32_t> dataOffset{};
  std::string pixels{};  // the pixel data as stored
};

inline void Put(std::string& out, std::size_t at, std::uint32_t value, int bytes) {
  if (out.size() < at + bytes) {
    out.resize(at + bytes, '\0');
  }
  for (int i = 0; i < bytes; ++i) {
    out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

inline std::string BuildBmp(const BmpFields& f) {
  std::string out(14 + f.infoSize, '\0');
  out[0] = 'B';
  out[1] = 'M';
  const std::size_t info = 14;
  Put(out, info, f.infoSize, 4);
  if (f.infoSize == 12) {
    Put(out, info + 4, static_cast<std::uint32_t>(f.width), 2);
    Put(out, info + 6, static_cast<std::uint32_t>(f.height), 2);
    Put(out, info + 8, f.planes, 2);
    Put(out, info + 10, f.bitCount, 2);
  } else {
    Put(out, info + 4, static_cast<std::uint32_t>(f.width), 4);
    Put(out, info + 8, static_cast<std::uint32_t>(f.height), 4);
    Put(out, info + 12, f.planes, 2);
    Put(out, info + 14, f.bitCount, 2);
    if (f.infoSize >= 40) {
      Put(out, info + 16, f.compression, 4);
      Put(out, info + 20, f.sizeImage, 4);
      Put(out, info + 24, 2835, 4);
      Put(out, info + 28, 2835, 4);
      Put(out, info + 32, f.colorsUsed, 4);
    }
  }
  if (f.infoSize >= 52 && f.infoSize != 64) {
    for (std::size_t i = 0; i < f.masks.size() && 40 + 4 * i < f.infoSize; ++i) {
      Put(out, info + 40 + 4 * i, f.masks[i], 4);
    }
  } else {
    for (const std::uint32_t mask : f.masks) {
      Put(out, out.size(), mask, 4);
    }
  }
  for (const std::uint32_t colour : f.palette) {
    Put(out, out.size(), colour, f.infoSize == 12 ? 3 : 4);
  }
  const std::uint32_t offset = f.dataOffset.value_or(static_cast<std::uint32_t>(out.size()));
  if (out.size() < offset) {
    out.resize(offset, '\x5A');
  }
  Put(out, 10, offset, 4);
  out += f.pixels;
  Put(out, 2, static_cast<std::uint32_t>(out.size()), 4);
  return out;
}

// Packs rows of values (rows from the top) as stored: `bits` bits per value, most
// significant first below 8 bits, little-endian from 8 bits up, each row padded to a
// multiple of 4 bytes, rows from the bottom unless topDown.
inline std::string PackRows(int bits, const std::vector<std::vector<std::uint32_t>>& rows,
                            bool topDown = false) {
  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[topDown ? r : rows.size() - 1 - r];
    std::string packed;
    if (bits < 8) {
      packed.assign((row.size() * bits + 7) / 8, '\0');
      for (std::size_t x = 0; x < row.size(); ++x) {
        const std::size_t bit = x * bits;
        packed[bit / 8] = static_cast<char>(static_cast<unsigned char>(packed[bit / 8]) |
                                            (row[x] << (8 - bits - bit % 8)));
      }
    } else {
      for (const std::uint32_t value : row) {
        Put(packed, packed.size(), value, bits / 8);
      }
    }
    packed.resize((packed.size() + 3) / 4 * 4, '\0');
    out += packed;
  }
  return out;
}

inline std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace tolvarn::bmp::fixtures
