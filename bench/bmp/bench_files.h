/*
 * Makes the BMP pictures that the speed and memory benchmarks load. MakeBenchFiles goes through a
 * table of formats, fills in the pixels of each, has the test fixtures build the file's bytes and
 * writes them under a name made of size and format. Pictures of up to 8 bits get a palette and
 * colour indexes, run-length coded where the table asks for it; deeper ones are filled byte by
 * byte. The random numbers start from fixed seeds, so each run measures the same pictures.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/bmp/bmp_builder.h"

namespace tolvarn::bmp::bench {

struct BenchFile {
  std::string label;  // e.g. "4096x4096x24"
  std::filesystem::path path;
  int width;
  int height;
};

// Colour indexes that vary like a map's: areas of one colour a few to a few dozen pixels
// wide, with some noise.
inline std::vector<std::uint8_t> MapIndexes(int width, int height, unsigned colours) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    unsigned value = 0;
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      // A new colour is drawn at the start of a row and then where the top byte is below 14, about
      // one pixel in 18 (14 of 256).
      if (x == 0 || (seed >> 24) < 14) {
        value = ((x / 29 + y / 23) * 7 + (seed >> 16)) % colours;
      }
      out[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(value);
    }
  }
  return out;
}

// Run-length codes rows of indexes (rows from the top), 8 or 4 bits a pixel: runs of three
// or more equal pixels as runs, the rest as literal runs.
inline std::string EncodeRle(const std::vector<std::uint8_t>& indexes, int width, int height,
                             int bits) {
  std::string out;
  auto put = [&](unsigned byte) { out.push_back(static_cast<char>(byte)); };
  auto literal = [&](const std::uint8_t* p, int count) {
    while (count > 0) {
      int n = std::min(count, 255);
      // After a zero byte, the counts 0, 1 and 2 are escape codes, so one or two leftover pixels
      // are written as runs of length one instead.
      if (n < 3) {
        for (int i = 0; i < n; ++i) {
          put(1);
          put(bits == 4 ? p[i] << 4 : p[i]);
        }
      } else {
        put(0);
        put(n);
        // Literal data is padded to an even number of bytes: 5 pixels of 4 bits take 3 bytes and
        // one zero.
        const int bytes = bits == 4 ? (n + 1) / 2 : n;
        for (int i = 0; i < bytes; ++i) {
          put(bits == 4 ? p[2 * i] << 4 | (2 * i + 1 < n ? p[2 * i + 1] : 0) : p[i]);
        }
        if (bytes % 2 != 0) {
          put(0);
        }
      }
      p += n;
      count -= n;
    }
  };
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* row = indexes.data() + static_cast<std::size_t>(y) * width;
    int start = 0;
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) {
        ++run;
      }
      // A short run stays pending: start does not move, so it joins the next literal. At 8 bits
      // the row 5 5 7 7 7 7 becomes 01 05 01 05, then 04 07.
      if (run < 3) {
        x += run;
        continue;
      }
      literal(row + start, x - start);
      put(run);
      // Times 17 puts the index in both halves of the byte: 5 becomes 0x55.
      put(bits == 4 ? row[x] * 17u : row[x]);
      x += run;
      start = x;
    }
    literal(row + start, width - start);
    put(0);
    // Zero and 0 end a row; zero and 1 end the picture, after the top row, which comes last.
    put(y == 0 ? 1 : 0);
  }
  return out;
}

// Writes the benchmark's pictures into `folder`, one for every way the decoder converts
// pixels, 4096 x 4096 as level 0 and bottom-up as a map is, and a 1024 x 1024 level.
inline std::vector<BenchFile> MakeBenchFiles(const std::filesystem::path& folder) {
  constexpr int kSide = 4096;
  struct Kind {
    std::string name;
    std::uint16_t bits;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;
    int side;
  };
  // The 4096 x 4096 24-bit entry must stay first: the thread benchmark takes the front of the
  // returned list under that label.
  const std::vector<Kind> kinds = {
      {"24", 24, 0, {}, kSide},
      {"32", 32, 0, {}, kSide},
      {"32-masks-rgbx", 32, 3, {0xFF000000u, 0xFF0000u, 0xFF00u}, kSide},
      {"16-565", 16, 3, {0xF800u, 0x07E0u, 0x001Fu}, kSide},
      {"8", 8, 0, {}, kSide},
      {"4", 4, 0, {}, kSide},
      {"rle8", 8, 1, {}, kSide},
      {"rle4", 4, 2, {}, kSide},
      {"24", 24, 0, {}, 1024},
  };
  std::vector<BenchFile> files;
  for (const Kind& kind : kinds) {
    const int n = kind.side;
    const std::string label = std::to_string(n) + "x" + std::to_string(n) + "x" + kind.name;
    const BenchFile file{label, folder / (label + ".bmp"), n, n};
    fixtures::BmpFields fields{.width = n,
                               .height = n,
                               .bitCount = kind.bits,
                               .compression = kind.compression,
                               .masks = kind.masks};
    if (kind.bits <= 8) {
      const unsigned colours = 1u << kind.bits;
      for (std::uint32_t i = 0; i < colours; ++i) {
        // The multipliers are odd, so each channel takes a different value for each index up to
        // 255 and no two palette entries are equal.
        fields.palette.push_back((i * 97 & 0xFF) << 16 | (i * 57 & 0xFF) << 8 | (i * 31 & 0xFF));
      }
      const std::vector<std::uint8_t> indexes = MapIndexes(n, n, colours);
      if (kind.compression != 0) {
        fields.pixels = EncodeRle(indexes, n, n, kind.bits);
      } else {
        std::vector<std::vector<std::uint32_t>> rows(n);
        for (int y = 0; y < n; ++y) {
          rows[y].assign(indexes.begin() + static_cast<std::ptrdiff_t>(y) * n,
                         indexes.begin() + static_cast<std::ptrdiff_t>(y + 1) * n);
        }
        fields.pixels = fixtures::PackRows(kind.bits, rows);
      }
    } else {
      // Rows are rounded up to a multiple of 4 bytes, as BMP requires.
      const std::size_t rowBytes = (static_cast<std::size_t>(n) * kind.bits / 8 + 3) / 4 * 4;
      fields.pixels.resize(rowBytes * n);
      std::uint32_t seed = 12345;
      for (std::size_t y = 0; y < static_cast<std::size_t>(n); ++y) {
        for (std::size_t i = 0; i < rowBytes; ++i) {
          seed = seed * 1103515245u + 12345u;
          // Mostly smooth, with some noise, as a map's pixels are.
          fields.pixels[y * rowBytes + i] =
              static_cast<char>(((i / 7 + y / 5) & 0xFF) ^ ((seed >> 24) & 0x0F));
        }
      }
    }
    const std::string bytes = fixtures::BuildBmp(fields);
    std::ofstream(file.path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    files.push_back(file);
  }
  return files;
}

}  // namespace tolvarn::bmp::bench
