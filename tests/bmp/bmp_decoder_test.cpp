/*
 * Checks the BMP decoder on files built in memory, comparing whole pictures pixel by pixel and
 * error texts word for word. The fixtures turn rows of values into a file, DecodeChecked decodes
 * it, and the expected pixels come from literal values or from the helpers below. Those helpers
 * share ExpandChannel with the subject under test, so that function has a table of exact results
 * of its own. The same files are decoded again with other thread counts, band sizes and vector
 * levels, which must change neither a pixel nor the fault that is reported. Byte offsets inside
 * the expected error texts follow from the layout that BuildBmp writes, so a change to the builder
 * moves them.
 */
#include "bmp/bmp_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/vector_level.h"
#include "catalogue/fatal_error.h"
#include "tests/bmp/bmp_builder.h"

namespace tolvarn::bmp {
namespace {

using fixtures::BmpFields;
using fixtures::BuildBmp;
using fixtures::Bytes;
using fixtures::PackRows;
using fixtures::Put;
using Rows = std::vector<std::vector<std::uint32_t>>;

// The alpha byte of an expected pixel. Palettes here hold 0xRRGGBB, so 0x102030 in a file is
// expected as 0xFF102030 in the buffer.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Where the processor lacks a level, the decoder uses its best: that is then compared twice.
constexpr VectorLevel kVectorLevels[] = {VectorLevel::Plain, VectorLevel::Sse2, VectorLevel::Ssse3,
                                         VectorLevel::Avx2};

std::string LevelName(VectorLevel level) {
  switch (level) {
    case VectorLevel::Plain:
      return "plain";
    case VectorLevel::Sse2:
      return "SSE2";
    case VectorLevel::Ssse3:
      return "SSSE3";
    case VectorLevel::Avx2:
      return "AVX2";
  }
  // Reached by a value that is none of the enumerators; without it such a call would run off the
  // end of a function that returns a string.
  return "?";
}

// A pixel of colour masks, each channel expanded to 8 bits.
std::uint32_t MaskedColour(std::uint32_t value, const std::array<std::uint32_t, 3>& masks) {
  // Needs masks that are one unbroken run of bits and not empty: a mask of 0 would give a shift of
  // 32, which is undefined for a 32-bit value.
  std::uint32_t colour = kOpaque;
  for (int channel = 0; channel < 3; ++channel) {
    const std::uint32_t mask = masks[channel];
    // For the green mask 0x07E0 the shift is 5 and the bit count 6, so the channel arrives as a
    // number from 0 to 63.
    const int shift = std::countr_zero(mask);
    // Channels 0, 1 and 2 go to bits 16, 8 and 0, so the masks must come in the order red, green,
    // blue.
    colour |= std::uint32_t{ExpandChannel((value & mask) >> shift, std::popcount(mask))}
              << (16 - 8 * channel);
  }
  return colour;
}

// Spreads an index over the three channels: index 0 gives 0x0B0307 and index 1 gives 0x305E3C. The
// factors are odd, so each channel takes 256 different values over 256 indexes in a row, and a
// wrong index shows in red, green and blue alike. Index 256 repeats the colour of index 0.
std::uint32_t Colour(std::uint32_t i) {
  return ((i * 37 + 11) & 0xFF) << 16 | ((i * 91 + 3) & 0xFF) << 8 | ((i * 53 + 7) & 0xFF);
}

// A shorter palette is the beginning of a longer one, so expected pixels may be looked up in
// Palette(256) while the file carries 300 entries.
std::vector<std::uint32_t> Palette(std::uint32_t count) {
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < count; ++i) {
    palette.push_back(Colour(i));
  }
  return palette;
}

// Indexes run diagonally and stay below the colour count. With 4 colours row 0 reads 0, 3, 2, 1
// and row 1 reads 1, 0, 3, 2, so swapped rows or columns do not go unnoticed.
Rows IndexRows(int width, int height, std::uint32_t colours) {
  Rows rows(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rows[y].push_back(static_cast<std::uint32_t>(x * 3 + y * 5) % colours);
    }
  }
  return rows;
}

// Flattens rows from the top into one run of pixels, the order in which DecodeChecked returns
// them. Each value must be below the number of colours, as the look-up has no bounds check.
std::vector<std::uint32_t> Expected(const Rows& rows, const std::vector<std::uint32_t>& colours) {
  std::vector<std::uint32_t> out;
  for (const auto& row : rows) {
    for (const std::uint32_t value : row) {
      out.push_back(kOpaque | colours[value]);
    }
  }
  return out;
}

// The pixels are packed, width to a row and from the top, without the spare pixels that the decode
// buffers had.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Decodes twice, into buffers prefilled with different patterns and with two spare pixels
// at the end of every row: a pixel left unwritten differs between the two, and a write past
// a row's end shows in the spare pixels.
Decoded DecodeChecked(const std::string& file, const DecodeOptions& options = {}) {
  // Bytes returns a view of the string, so the caller's file has to stay alive and unchanged until
  // both decodes are done.
  const MemorySource source(Bytes(file));
  // The name given here opens the error texts; Reason strips this same "t.bmp: " again, so the two
  // must change together.
  const BmpDecoder decoder(source, "t.bmp");
  Decoded result{decoder.width(), decoder.height(), {}};
  const std::size_t width = static_cast<std::size_t>(result.width);
  const std::size_t stride = width + 2;
  std::vector<std::uint32_t> first(stride * result.height, 0x00000000u);
  // Neither prefill has an alpha of 0xFF, so neither can pass for a decoded pixel. One that is
  // skipped reads 0 in the first buffer and 0x12345678 in the second and is counted as unwritten.
  std::vector<std::uint32_t> second(stride * result.height, 0x12345678u);
  decoder.decode(first.data(), stride, options);
  decoder.decode(second.data(), stride, options);
  // The faults are counted and checked once after the loop, so a broken picture gives two messages
  // at most and not one for each pixel.
  int unwritten = 0;
  int outside = 0;
  for (std::size_t y = 0; y < static_cast<std::size_t>(result.height); ++y) {
    for (std::size_t x = 0; x < stride; ++x) {
      const std::size_t at = y * stride + x;
      if (x < width) {
        unwritten += first[at] != second[at] ? 1 : 0;
        result.pixels.push_back(first[at]);
      } else {
        // The conditional binds last, so a spare pixel touched in either buffer, or in both, adds
        // one.
        outside += first[at] != 0x00000000u || second[at] != 0x12345678u ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(unwritten, 0) << "pixels left unwritten";
  EXPECT_EQ(outside, 0) << "pixels written outside the picture";
  return result;
}

// Takes ints so that codes can be written as plain numbers; values from 0 to 255 fit, and 200 is
// stored as the byte 0xC8.
std::string Rle(std::initializer_list<int> bytes) {
  std::string out;
  for (const int b : bytes) {
    out.push_back(static_cast<char>(b));
  }
  return out;
}

struct GoodCase {
  std::string name;
  std::string file;
  int width;
  int height;
  std::vector<std::uint32_t> expected;  // 0xFFRRGGBB, rows from the top
};

// The table is built afresh on each call and shared by the tests for layouts, for threads and for
// rows decoded apart, so a case added here is run by all three.
std::vector<GoodCase> GoodCases() {
  std::vector<GoodCase> cases;
  // Builds a palette case from a few header fields. The sign of fields.height is a flag: -1 with a
  // height of 4 writes -4 to the file and packs the rows from the top. A palette already in the
  // fields is kept; otherwise one of `colours` entries is made.
  auto indexed = [&](std::string name, int bits, int width, int height, std::uint32_t colours,
                     BmpFields fields) {
    const Rows rows = IndexRows(width, height, colours);
    fields.width = width;
    fields.height = fields.height < 0 ? -height : height;
    fields.bitCount = static_cast<std::uint16_t>(bits);
    if (fields.palette.empty()) {
      fields.palette = Palette(colours);
    }
    // Must come after the height is set, as its sign decides the order in which the rows are
    // packed.
    fields.pixels = PackRows(bits, rows, fields.height < 0);
    cases.push_back(
        {std::move(name), BuildBmp(fields), width, height, Expected(rows, Palette(colours))});
  };
  // 13 pixels of one bit take two bytes, the second holding five pixels, and padding brings the
  // row to four bytes.
  indexed("1-bit, a row across two bytes", 1, 13, 3, 2, {});
  indexed("2-bit", 2, 7, 3, 4, {});
  indexed("4-bit", 4, 5, 3, 16, {});
  // The colour count is left at 0, which in the BMP format stands for the full palette of the bit
  // count, here 256 entries.
  indexed("8-bit, full palette without a count", 8, 3, 2, 256, {});
  indexed("8-bit, short palette", 8, 6, 3, 3, {.colorsUsed = 3});
  indexed("8-bit, top-down", 8, 5, 4, 7, {.height = -1, .colorsUsed = 7});
  // The 12-byte header has no colour count, so the palette's length must come from the room before
  // the pixel data: bytes 26 to 41 hold 5 entries of three bytes.
  indexed("8-bit, OS/2 1.x header, palette as long as the room", 8, 5, 3, 5, {.infoSize = 12});
  // A header this short ends right after the bit count, so compression and colour count are absent
  // and take their defaults.
  indexed("8-bit, OS/2 2.x 16-byte header", 8, 4, 2, 256, {.infoSize = 16});
  indexed("8-bit, OS/2 2.x 64-byte header", 8, 4, 2, 6, {.infoSize = 64, .colorsUsed = 6});
  indexed("8-bit, version 5 header", 8, 4, 2, 9, {.infoSize = 124, .colorsUsed = 9});
  // The palette ends at byte 14 + 40 + 16 = 70 and the pixel data starts at 90. BuildBmp fills the
  // 20 bytes between with 0x5A, so reading on from the palette would give wrong pixels.
  indexed("4-bit, gap before the pixel data", 4, 3, 2, 4,
          {.colorsUsed = 4, .dataOffset = 14 + 40 + 16 + 20});
  // 300 entries are declared and stored, though 8 bits reach 256 of them; the pixel data then
  // starts after all 300.
  indexed("8-bit, more colours than the bits can index", 8, 4, 2, 256,
          {.colorsUsed = 300, .palette = Palette(300)});

  // 16-bit, 5-5-5 by default; the top bit is ignored.
  cases.push_back(
      {"16-bit 5-5-5",
       BuildBmp({.width = 3,
                 .height = 2,
                 .bitCount = 16,
                 .pixels = PackRows(16, {{31 << 10 | 0 << 5 | 16, 1 << 10 | 30 << 5, 0x8000},
                                         {16 << 10 | 16 << 5 | 16, 0, 0x7FFF}})}),
       3,
       2,
       {0xFFFF0084, 0xFF08F700, 0xFF000000, 0xFF848484, 0xFF000000, 0xFFFFFFFF}});
  // The second pixel has green 32 of 63, which rounds to 130 (0x82), and full blue. The third has
  // red 10 of 31, green 1 of 63 and blue 5 of 31, which give 0x52, 0x04 and 0x29.
  cases.push_back({"16-bit 5-6-5 bit fields",
                   BuildBmp({.width = 3,
                             .height = 1,
                             .bitCount = 16,
                             .compression = 3,
                             .masks = {0xF800, 0x07E0, 0x001F},
                             .pixels = PackRows(16, {{31u << 11 | 63 << 5, 32 << 5 | 31,
                                                      10u << 11 | 1 << 5 | 5}})}),
                   3,
                   1,
                   {0xFFFFFF00, 0xFF0082FF, 0xFF520429}});
  // Four masks follow the header, the last one for alpha. The pixels carry alpha 0 and 10 of 15,
  // yet both are expected opaque; blue 8 of 15 becomes 0x88.
  cases.push_back({"16-bit 4-4-4 with alpha bit fields, alpha ignored",
                   BuildBmp({.width = 2,
                             .height = 1,
                             .bitCount = 16,
                             .compression = 6,
                             .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
                             .pixels = PackRows(16, {{0x0F08, 0xA0F0}})}),
                   2,
                   1,
                   {0xFFFF0088, 0xFF00FF00}});

  const std::vector<std::uint32_t> colours = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                              0x000000, 0x7F8081, 0x123456, 0xABCDEF, 0x010203};
  // Holds indexes into `colours` and not colours, so that one table serves both the stored pixels
  // and the expected ones.
  Rows colourRows = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}};
  // Turns the indexes into pixel values with filler in the fourth byte. With top 23, index 1 is
  // stored as 0x17FF0000; the largest filler is 23 * 9 = 207, so it stays within that byte. With
  // top 0 the byte is zero.
  auto stored = [&](std::uint32_t top) {
    Rows rows;
    for (const auto& row : colourRows) {
      rows.emplace_back();
      for (const std::uint32_t i : row) {
        rows.back().push_back(colours[i] | (top * i << 24));
      }
    }
    return rows;
  };
  // Five pixels of three bytes make 15 bytes, so each row carries one byte of padding that must
  // not shift the row after it.
  cases.push_back({"24-bit, padded rows",
                   BuildBmp({.width = 5, .height = 2, .pixels = PackRows(24, stored(0))}), 5, 2,
                   Expected(colourRows, colours)});
  // The fourth byte differs from pixel to pixel, so a decoder that took it for alpha would fail
  // here.
  cases.push_back(
      {"32-bit, the fourth byte ignored",
       BuildBmp({.width = 5, .height = 2, .bitCount = 32, .pixels = PackRows(32, stored(23))}), 5,
       2, Expected(colourRows, colours)});
  // These masks spell out the layout that an uncompressed 32-bit picture has anyway, so the pixels
  // must come out as in the case before.
  cases.push_back({"32-bit, bit fields of the default layout",
                   BuildBmp({.width = 5,
                             .height = 2,
                             .bitCount = 32,
                             .compression = 3,
                             .masks = {0xFF0000, 0xFF00, 0xFF},
                             .pixels = PackRows(32, stored(23))}),
                   5, 2, Expected(colourRows, colours)});
  // Moves each colour up by one byte and puts junk in the lowest: 0x102030 becomes 0x1020305A. The
  // masks of the next case leave that low byte out.
  Rows shifted;
  for (const auto& row : stored(0)) {
    shifted.emplace_back();
    for (const std::uint32_t value : row) {
      shifted.back().push_back(value << 8 | 0x5A);
    }
  }
  // With a header of 108 bytes the masks lie inside it, from its byte 40, and the pixel data
  // follows the header directly.
  cases.push_back({"32-bit, red-green-blue-unused bit fields in a version 4 header",
                   BuildBmp({.infoSize = 108,
                             .width = 5,
                             .height = 2,
                             .bitCount = 32,
                             .compression = 3,
                             .masks = {0xFF000000, 0x00FF0000, 0x0000FF00},
                             .pixels = PackRows(32, shifted)}),
                   5, 2, Expected(colourRows, colours)});
  // Ten bits are narrowed to eight with rounding: green 512 of 1023 is 127.6 and gives 0x80, red 1
  // gives 0, and blue 1022 is 254.7 and gives 0xFF. The top two bits belong to the alpha mask and
  // have no effect.
  cases.push_back({"32-bit, 10-bit channels",
                   BuildBmp({.infoSize = 124,
                             .width = 2,
                             .height = 1,
                             .bitCount = 32,
                             .compression = 3,
                             .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
                             .pixels = PackRows(32, {{1023u << 20 | 512u << 10,
                                                      0xC0000000u | 1u << 20 | 1022u}})}),
                   2,
                   1,
                   {0xFFFF8000, 0xFF0000FF}});

  // Run-length data, rows from the bottom: runs, a literal run with its pad byte, a move,
  // early ends of line and of the picture. Skipped pixels take palette colour 0.
  const std::vector<std::uint32_t> four = Palette(4);
  // The four palette colours as decoded pixels, so that the expected pictures below can be read as
  // index maps.
  const std::uint32_t p0 = kOpaque | four[0], p1 = kOpaque | four[1], p2 = kOpaque | four[2],
                      p3 = kOpaque | four[3];
  // The bottom row is a run of three 1s, then the literals 2, 3, 0 with a pad byte. In the next
  // row two 2s leave the position at column 2, and the move by 1 and 1 goes to column 3 one row
  // up, where a single 3 is drawn. The top row gets no code at all and stays colour 0.
  cases.push_back({"8-bit run-length",
                   BuildBmp({.width = 6,
                             .height = 4,
                             .bitCount = 8,
                             .compression = 1,
                             .colorsUsed = 4,
                             .palette = four,
                             .pixels = Rle({3, 1, 0, 3, 2, 3, 0, 0, 0, 0,  // bottom row
                                            2, 2, 0, 2, 1, 1,              // move to the next row
                                            1, 3, 0, 0,                    // end of line
                                            0, 1})}),                      // end of picture
                   6,
                   4,
                   {p0, p0, p0, p0, p0, p0,  //
                    p0, p0, p0, p3, p0, p0,  //
                    p2, p2, p0, p0, p0, p0,  //
                    p1, p1, p1, p2, p3, p0}});
  // The run byte 0x12 alternates its nibbles and gives 1, 2, 1, 2, 1. Five literal pixels take
  // three bytes, the last low nibble unused, and a fourth byte pads them to an even count. The run
  // of one pixel draws the 3 of 0x37 and drops the 7.
  cases.push_back({"4-bit run-length",
                   BuildBmp({.width = 5,
                             .height = 3,
                             .bitCount = 4,
                             .compression = 2,
                             .colorsUsed = 4,
                             .palette = four,
                             .pixels = Rle({5, 0x12, 0, 0,                 // bottom row
                                            0, 5, 0x21, 0x02, 0x10, 0x00,  // five literal pixels
                                            0, 0,                          // end of line
                                            1, 0x37,                       // low nibble unused
                                            0, 1})}),
                   5,
                   3,
                   {p3, p0, p0, p0, p0,  //
                    p2, p1, p0, p2, p1,  //
                    p1, p2, p1, p2, p1}});
  return cases;
}

TEST(BmpDecoderTest, DecodesEveryLayoutWithEveryPixelWritten) {
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = DecodeChecked(c.file);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.pixels, c.expected);
  }
}

// The expected pixels stay fixed while the work is cut up differently, so a result that depends on
// where a band ends fails here.
TEST(BmpDecoderTest, DecodesAlikeWhateverTheThreadsAndBands) {
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    // The pairs are threads and bytes to a band. The last one asks for 64 threads, far more than
    // the four rows of the tallest picture, and for bands smaller than any row.
    for (const DecodeOptions options :
         {DecodeOptions{1, 0}, DecodeOptions{3, 1}, DecodeOptions{7, 100}, DecodeOptions{64, 1}}) {
      EXPECT_EQ(DecodeChecked(c.file, options).pixels, c.expected)
          << options.threads << " threads, bands of " << options.bandBytes << " bytes";
    }
  }
}

TEST(BmpDecoderTest, RowsDecodedApartMakeTheWholePicture) {
  // Every band of rows, decoded alone into a buffer of another pattern, holds the rows of a
  // whole decode and writes no other row. Where a row can still fail (run-length data, a
  // palette shorter than its indexes reach) rows are not decoded apart.
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    const MemorySource source(Bytes(c.file));
    const BmpDecoder decoder(source, "t.bmp");
    if (!decoder.rowsCannotFail()) {
      continue;
    }
    const auto width = static_cast<std::size_t>(c.width);
    // Both bounds run up to the height, so empty ranges are tried too and must write nothing. A
    // picture of two rows gives six ranges: 0-0, 0-1, 0-2, 1-1, 1-2 and 2-2.
    for (int top = 0; top <= c.height; ++top) {
      for (int bottom = top; bottom <= c.height; ++bottom) {
        std::vector<std::uint32_t> pixels(width * c.height, 0x12345678u);
        // The pointer is the start of the whole picture and not of the band: row y is expected at
        // y * width even when the band begins further down.
        decoder.decodeRows(top, bottom, pixels.data(), width, DecodeOptions{2, 1});
        for (int y = 0; y < c.height; ++y) {
          const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y * width);
          const auto want = c.expected.begin() + static_cast<std::ptrdiff_t>(y * width);
          // The range is half open: `bottom` itself is not decoded and must keep the prefill.
          const bool asked = top <= y && y < bottom;
          EXPECT_TRUE(asked ? std::equal(row, row + c.width, want)
                            : std::all_of(row, row + c.width,
                                          [](std::uint32_t p) { return p == 0x12345678u; }))
              << "rows " << top << " to " << bottom << ", row " << y;
        }
      }
    }
  }
}

TEST(BmpDecoderTest, DecodesEvery16BitValueOfALargePicture) {
  // 256 x 256 pixels holding each 16-bit value once: large enough for the decoder's table
  // of all values.
  Rows rows(256);
  // Filled in the same loop as the rows, so that entry y * 256 + x belongs to the value v placed
  // at column x of row y.
  std::vector<std::uint32_t> expected;
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      const std::uint32_t v = y << 8 | x;
      rows[y].push_back(v);
      // Splits v as 5-6-5 by hand. For 0x1234 that is red 2, green 17 and blue 20.
      expected.push_back(kOpaque | std::uint32_t{ExpandChannel(v >> 11, 5)} << 16 |
                         std::uint32_t{ExpandChannel(v >> 5 & 63, 6)} << 8 |
                         ExpandChannel(v & 31, 5));
    }
  }
  // The masks must match the split above; without them 16-bit pixels would be read as 5-5-5.
  const std::string file = BuildBmp({.width = 256,
                                     .height = 256,
                                     .bitCount = 16,
                                     .compression = 3,
                                     .masks = {0xF800, 0x07E0, 0x001F},
                                     .pixels = PackRows(16, rows)});
  EXPECT_EQ(DecodeChecked(file).pixels, expected);
}

// The results are value * 255 / (2^bits - 1), rounded to the nearest. 16 of 31 is 131.6 and gives
// 132, which simply shifting the bits up to 128 would miss.
TEST(BmpDecoderTest, ExpandsChannelsExactly) {
  struct Case {
    std::uint32_t value;
    int bits;
    int expected;
  };
  // The last two cases need arithmetic wider than 32 bits. 1u << 31 of 2^32 - 1 comes to a hair
  // above 127.5 and so has to round up to 128.
  for (const Case c : {Case{0, 5, 0}, Case{31, 5, 255}, Case{16, 5, 132}, Case{1, 5, 8},
                       Case{30, 5, 247}, Case{63, 6, 255}, Case{32, 6, 130}, Case{1, 1, 255},
                       Case{1, 2, 85}, Case{4, 3, 146}, Case{200, 8, 200}, Case{512, 10, 128},
                       Case{1023, 10, 255}, Case{0xFFFFFFFF, 32, 255}, Case{1u << 31, 32, 128}}) {
    EXPECT_EQ(ExpandChannel(c.value, c.bits), c.expected) << c.value << " in " << c.bits << " bits";
  }
}

// Codes rows of indexes (rows from the top) as run-length data of 8 or 4 bits a pixel, with
// every kind of code: runs of equal pixels (and at 4 bits of two pixels in turn), literal
// runs, a move right over leading background (index 0), an end of line over trailing
// background, a move up over rows of background, and an early end of the picture.
std::string EncodeRle(const Rows& rows, int bits) {
  // Needs at least one row, and rows of equal length, since the width is taken from the first.
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(rows[0].size());
  std::string out;
  auto put = [&](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  // At 4 bits two indexes share a byte, the first in the high nibble: 3 and 7 give 0x37. At 8 bits
  // the second index is dropped.
  auto pack = [&](std::uint32_t a, std::uint32_t b) { return bits == 4 ? a << 4 | b : a; };
  // Writes the pixels from `from` up to but not including `to`; an empty range writes nothing, so
  // callers need no check of their own.
  auto literal = [&](const std::vector<std::uint32_t>& row, int from, int to) {
    while (from < to) {
      // The count is one byte. 300 literal pixels are therefore split into 255 and 45.
      const int n = std::min(to - from, 255);
      // After a zero byte the counts 1 and 2 mean the end of the picture and a move, so a literal
      // run needs at least three pixels. One or two are written as runs of length one instead.
      if (n < 3) {
        for (int i = 0; i < n; ++i) {
          put(1);
          put(pack(row[from + i], 0));
        }
      } else {
        put(0);
        put(static_cast<std::uint32_t>(n));
        // Five pixels at 4 bits take three bytes. The count written before them is still in
        // pixels, not bytes.
        const int bytes = bits == 4 ? (n + 1) / 2 : n;
        for (int i = 0; i < bytes; ++i) {
          // With an odd count at 4 bits the last byte has no second pixel, and its low nibble is
          // filled with 0 rather than read past `to`.
          put(bits == 4 ? pack(row[from + 2 * i], 2 * i + 1 < n ? row[from + 2 * i + 1] : 0)
                        : row[from + i]);
        }
        // Literal data is padded to an even number of bytes; without the pad byte each code after
        // it would be read one byte off.
        if (bytes % 2 != 0) {
          put(0);
        }
      }
      from += n;
    }
  };
  // Also true when `from` is the row's end, as nothing is left there to differ from 0.
  auto background = [&](const std::vector<std::uint32_t>& row, int from) {
    return std::all_of(row.begin() + from, row.end(), [](std::uint32_t v) { return v == 0; });
  };
  // Counts rows in file order, from the bottom, while `rows` starts at the top: fileRow 0 is
  // rows[height - 1].
  for (int fileRow = 0; fileRow < height;) {
    const auto& row = rows[height - 1 - fileRow];
    if (background(row, 0)) {
      int blank = 1;
      // Gathers neighbouring background rows into a single move, up to the 255 that its byte can
      // hold; more of them take another turn of the outer loop.
      while (fileRow + blank < height && blank < 255 &&
             background(rows[height - 1 - fileRow - blank], 0)) {
        ++blank;
      }
      // Background up to the top of the picture needs no move: the end marker alone leaves those
      // rows untouched.
      if (fileRow + blank == height) {
        break;
      }
      // A move of 0 columns and `blank` rows. The column is already 0 here, since the row before
      // closed with an end of line or this is the start of the data.
      put(0), put(2), put(0), put(static_cast<std::uint32_t>(blank));
      fileRow += blank;
      continue;
    }
    int x = 0;
    int lead = 0;
    // Needs no bounds check, because a row of nothing but background was dealt with above.
    while (row[lead] == 0) {
      ++lead;
    }
    // A move takes four bytes, so shorter leads are coded as ordinary pixels. The lead must fit
    // one byte: six zeros become 0, 2, 6, 0.
    if (lead >= 4) {
      put(0), put(2), put(static_cast<std::uint32_t>(lead)), put(0);
      x = lead;
    }
    // Pixels from `start` to x have been passed over but not written; they wait to go out as one
    // literal run.
    int start = x;
    // Stops at trailing background, which the end of line then covers without a code for its
    // pixels.
    while (x < width && !background(row, x)) {
      int run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) {
        ++run;
      }
      int pair = 1;
      // Compares with the pixel two steps back in the pattern: 4, 9, 4, 9, 4 counts as a pair run
      // of 5 and is written as 5, 0x49. A run of one colour passes the test as well. At 8 bits
      // `pair` stays 1, so `run` decides.
      while (bits == 4 && x + pair < width && pair < 255 && row[x + pair] == row[x + pair % 2]) {
        ++pair;
      }
      const int length = std::max(run, pair);
      // Too short to be worth a run: the pixel joins the waiting literals and the scan moves on by
      // one.
      if (length < 3) {
        ++x;
        continue;
      }
      // The waiting pixels lie to the left of this run, so they must be written first.
      literal(row, start, x);
      put(static_cast<std::uint32_t>(length));
      put(pack(row[x], bits == 4 ? row[x + 1 < width ? x + 1 : x] : 0));
      x += length;
      start = x;
    }
    // Flushes what is still waiting, before the end of line makes the row unreachable.
    literal(row, start, x);
    ++fileRow;
    // The last row gets no end of line; the end of the picture follows its pixels directly, so
    // that this way of ending is covered too.
    if (fileRow < height) {
      put(0), put(0);
    }
  }
  put(0), put(1);
  return out;
}

// A run-length file of the rows, 8 or 4 bits a pixel, over a palette of `colours`.
std::string RleFile(const Rows& rows, int bits, std::uint32_t colours) {
  // The compression value follows the pixel size: 1 for 8 bits and 2 for 4. At 4 bits `colours`
  // can be 16 at most, as an index has to fit a nibble.
  return BuildBmp({.width = static_cast<int>(rows[0].size()),
                   .height = static_cast<int>(rows.size()),
                   .bitCount = static_cast<std::uint16_t>(bits),
                   .compression = bits == 8 ? 1u : 2u,
                   .colorsUsed = colours,
                   .palette = Palette(colours),
                   .pixels = EncodeRle(rows, bits)});
}

// Rows of every kind the coder above treats apart, 37 pixels wide.
Rows RleRows(int height, std::uint32_t colours) {
  Rows rows(height, std::vector<std::uint32_t>(37, 0));
  for (int y = 0; y < height; ++y) {
    auto& row = rows[y];
    // Lies between 1 and colours - 1, so the row's base colour differs from the background: with
    // 16 colours row 16 gets 16 % 15 + 1 = 2.
    const std::uint32_t c = static_cast<std::uint32_t>(y) % (colours - 1) + 1;
    switch (y % 7) {
      case 0:  // background, and three rows of it in a row from row 21
        break;
      case 1:  // leading background, then runs to the row's end
        // Six zeros lead, enough for the coder to write a move. The colour changes at each
        // multiple of 5, which gives a first run of four pixels and then runs of five.
        for (int x = 6; x < 37; ++x) {
          row[x] = (c + static_cast<std::uint32_t>(x / 5)) % colours;
        }
        break;
      case 2:  // runs of growing length ending at the row's end
        // Lengths 1 to 8 fill 36 columns, and the ninth run is cut to the single pixel that is
        // left.
        for (int x = 0, length = 1; x < 37; x += length, ++length) {
          for (int i = x; i < std::min(37, x + length); ++i) {
            row[i] = (c + static_cast<std::uint32_t>(length)) % colours;
          }
        }
        break;
      case 3:  // literal pixels
        for (int x = 0; x < 37; ++x) {
          row[x] = static_cast<std::uint32_t>(x * 7 + y) % colours;
        }
        break;
      case 4:  // two colours in turn
        // At 4 bits this row becomes a single pair run; at 8 bits, where such runs do not exist,
        // it is coded as literals.
        for (int x = 0; x < 37; ++x) {
          row[x] = x % 2 == 0 ? c : (c + 3) % colours;
        }
        break;
      default:  // trailing background
        // Draws 20 to 24 pixels and leaves the rest at 0, for the coder to skip with an end of
        // line.
        for (int x = 0; x < 20 + y % 5; ++x) {
          row[x] = (c + static_cast<std::uint32_t>(x / 3)) % colours;
        }
        break;
    }
    // Row 21 is background by its kind already; 22 and 23 are cleared after being drawn, so the
    // coder meets three such rows together and writes one move over them.
    if (y >= 21 && y < 24) {
      std::fill(row.begin(), row.end(), 0);
    }
  }
  return rows;
}

TEST(BmpDecoderTest, RunLengthDataDecodesAlikeWhereverSharesAndPiecesBreak) {
  // Every split of 1 to 31 shares falls on another code; pieces of 1 and 3 bytes break
  // every code and the default one holds it all.
  for (const int bits : {8, 4}) {
    // Both counts keep indexes within the palette; 200 leaves some 8-bit values without a colour,
    // while 16 covers each nibble.
    const std::uint32_t colours = bits == 8 ? 200 : 16;
    // With 29 rows the bottom one, row 28, is background, so the data opens with a move. With 27
    // it opens with the pixels of row 26. Row 0 is background in both, so the picture ends early.
    for (const int height : {29, 27}) {
      SCOPED_TRACE(std::to_string(bits) + "-bit, " + std::to_string(height) + " rows");
      const Rows rows = RleRows(height, colours);
      const std::string file = RleFile(rows, bits, colours);
      const std::vector<std::uint32_t> expected = Expected(rows, Palette(colours));
      for (unsigned threads = 1; threads <= 31; ++threads) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
          EXPECT_EQ(DecodeChecked(file, DecodeOptions{threads, piece}).pixels, expected)
              << threads << " threads, pieces of " << piece << " bytes";
        }
      }
    }
  }
}

TEST(BmpDecoderTest, RunLengthFaultsAreTheFirstInFileOrderWhateverTheShares) {
  // A colour index past the palette in row 20 of 29 and bad codes after it: the colour
  // comes first in the file. Without it, the bad codes are the fault.
  Rows rows = RleRows(29, 16);
  // Taken before the bad index is put in, so the second case has the bad codes as its sole fault.
  const std::string good = EncodeRle(rows, 8);
  // Row 8 from the top is row 29 - 1 - 8 = 20 of the file. Index 40 is past the palette of 16
  // colours but fits a byte, so the coder writes it like any other.
  rows[8][10] = 40;
  const std::string data = EncodeRle(rows, 8);
  // Cuts off the end marker, adds a run of 40 pixels and ends the picture again. The coder left
  // the position at column 0 of the top row, so the run is 3 pixels too long for the 37 columns.
  const std::string faulty = data.substr(0, data.size() - 2) + Rle({40, 1, 0, 1});
  struct Case {
    std::string data;
    std::string reason;
  };
  for (const Case& c :
       {Case{faulty, "uses colour index 40, past its palette of 16 colours"},
        Case{good.substr(0, good.size() - 2) + Rle({40, 1, 0, 1}), "past the end of its row"}}) {
    const std::string file = BuildBmp({.width = 37,
                                       .height = 29,
                                       .bitCount = 8,
                                       .compression = 1,
                                       .colorsUsed = 16,
                                       .palette = Palette(16),
                                       .pixels = c.data});
    const MemorySource source(Bytes(file));
    const BmpDecoder decoder(source, "t.bmp");
    std::vector<std::uint32_t> pixels(37 * 29);
    std::string first;
    for (unsigned threads = 1; threads <= 12; ++threads) {
      try {
        // Pieces of 5 bytes do not line up with the two-byte codes, so the faulty code may well be
        // cut in two.
        decoder.decode(pixels.data(), 37, DecodeOptions{threads, 5});
        // Reached when no error was thrown; without it a decoder that accepted the file would
        // pass.
        ADD_FAILURE() << "decoded with " << threads << " threads";
      } catch (const FatalError& error) {
        EXPECT_NE(error.detail().find(c.reason), std::string::npos) << error.detail();
        // The text from one thread is the reference. The other counts must give it word for word,
        // including the byte offset that the reason alone does not check.
        if (threads == 1) {
          first = error.detail();
        }
        EXPECT_EQ(error.detail(), first) << threads << " threads";
      }
    }
  }
}

// Rows of 300 pixels, wider than the decoder's blocks of run pixels: runs of lengths from 1
// to 255, of one colour, of two in turn and of literal pixels, each row starting the
// lengths elsewhere, so that runs end at, just short of and just past each block and the
// row's end.
Rows LongRunRows(int height, std::uint32_t colours) {
  // Most lengths sit around powers of two: 31, 32 and 33, or 63, 64 and 65. 255 is the longest run
  // that one code can hold.
  constexpr int kLengths[] = {1,  2,  3,  7,  8,   9,   15,  16,  17,  31,  32, 33,
                              34, 63, 64, 65, 100, 127, 128, 129, 200, 254, 255};
  constexpr int kKinds = static_cast<int>(std::size(kLengths));
  Rows rows(height);
  for (int y = 0; y < height; ++y) {
    // k picks both length and kind. Row 0 starts with a run of 1 and row 1 at k = 5 with a run of
    // 9, so the same lengths fall on other columns from row to row.
    for (int x = 0, k = 5 * y; x < 300; ++k) {
      // The last run is cut to what is left of the 300 pixels, so each row is exactly full.
      const int length = std::min(kLengths[k % kKinds], 300 - x);
      // Never 0, so one-colour and two-colour runs are not taken for background by the coder.
      const std::uint32_t a = 1 + static_cast<std::uint32_t>(k * 7 + y) % (colours - 1);
      // Lies 2 to 6 steps after `a` in the cycle of nonzero colours. With 16 or 200 colours that
      // cannot come round to `a` again, so the two differ.
      const std::uint32_t b = 1 + (a + 1 + static_cast<std::uint32_t>(k) % 5) % (colours - 1);
      for (int i = 0; i < length; ++i) {
        switch (k % 3) {
          case 0:
            rows[y].push_back(a);
            break;
          case 1:
            rows[y].push_back(i % 2 == 0 ? a : b);
            break;
          default:
            // Neighbours are 13 apart modulo the colour count, so no two are equal and the coder
            // finds no one-colour run among them.
            rows[y].push_back(static_cast<std::uint32_t>((x + i) * 13 + y) % colours);
            break;
        }
      }
      x += length;
    }
  }
  return rows;
}

TEST(BmpDecoderTest, LongRunsDecodeAlikeAtEveryVectorLevelWhereverSharesAndPiecesBreak) {
  for (const int bits : {8, 4}) {
    SCOPED_TRACE(std::to_string(bits) + "-bit");
    const std::uint32_t colours = bits == 8 ? 200 : 16;
    // Twelve rows, so the largest thread count below, 13, has more shares than there are rows.
    const Rows rows = LongRunRows(12, colours);
    const std::string file = RleFile(rows, bits, colours);
    const std::vector<std::uint32_t> expected = Expected(rows, Palette(colours));
    for (const VectorLevel level : kVectorLevels) {
      for (const unsigned threads : {1u, 2u, 3u, 5u, 8u, 13u}) {
        // 0 stands for the default piece, and 3 bytes cut through the two-byte codes.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{3}}) {
          EXPECT_EQ(DecodeChecked(file, DecodeOptions{threads, piece, level}).pixels, expected)
              << LevelName(level) << ", " << threads << " threads, pieces of " << piece << " bytes";
        }
      }
    }
  }
}

TEST(BmpDecoderTest, RunFaultsAfterPlainRunsAreReportedAtEveryVectorLevel) {
  // One row of 300 pixels: seven runs of 40 pixels, then the code under test at byte 14 of
  // the run-length data, then the end of the picture.
  struct Case {
    std::string name;
    int bits;
    std::uint32_t colours;
    std::string code;
    std::string reason;  // from "at byte N", or "(decoded)"
  };
  // The seven runs end at column 280, so 20 columns are left: a run of 20 must decode and one of
  // 21 must fail. In the 4-bit cases 0xC1 has the bad index in the high nibble and 0x1F in the low
  // one. The low nibble counts from a run of two pixels on, so a run of one with 0x1F is valid.
  const std::vector<Case> cases = {
      {"a run one pixel past the row's end", 8, 16, Rle({21, 1}),
       "runs 21 pixels from column 280, past the end of its row"},
      {"a run far past the row's end", 8, 16, Rle({200, 1}),
       "runs 200 pixels from column 280, past the end of its row"},
      {"a run to the row's end", 8, 16, Rle({20, 1}), "(decoded)"},
      {"a run's colour past the palette", 8, 16, Rle({5, 16}),
       "uses colour index 16, past its palette of 16 colours"},
      {"a 4-bit run one pixel past the row's end", 4, 12, Rle({21, 0x11}),
       "runs 21 pixels from column 280, past the end of its row"},
      {"a 4-bit run's first colour past the palette", 4, 12, Rle({5, 0xC1}),
       "uses colour index 12, past its palette of 12 colours"},
      {"a 4-bit run's second colour past the palette", 4, 12, Rle({2, 0x1F}),
       "uses colour index 15, past its palette of 12 colours"},
      {"a 4-bit run of one pixel, the unused colour past the palette", 4, 12, Rle({1, 0x1F}),
       "(decoded)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data;
    for (int run = 0; run < 7; ++run) {
      // Multiplying by 17 puts the same index in both nibbles: 3 becomes 0x33. The indexes 1 to 7
      // stay within both palettes.
      data += Rle({40, c.bits == 8 ? run + 1 : (run + 1) * 17});
    }
    const std::string file = BuildBmp({.width = 300,
                                       .height = 1,
                                       .bitCount = static_cast<std::uint16_t>(c.bits),
                                       .compression = c.bits == 8 ? 1u : 2u,
                                       .colorsUsed = c.colours,
                                       .palette = Palette(c.colours),
                                       .pixels = data + c.code + Rle({0, 1})});
    // File header, info header, palette and seven codes of two bytes: 132 with 16 colours and 116
    // with 12. The offset names the start of the faulty code.
    const std::string at = std::to_string(14 + 40 + 4 * c.colours + 14);
    for (const VectorLevel level : kVectorLevels) {
      const MemorySource source(Bytes(file));
      const BmpDecoder decoder(source, "t.bmp");
      std::vector<std::uint32_t> pixels(300);
      // Stays as it is when nothing is thrown, so success and failure go through one comparison
      // below.
      std::string reason = "(decoded)";
      try {
        // One thread and the default piece, so the vector level is the sole thing that varies.
        decoder.decode(pixels.data(), 300, DecodeOptions{1, 0, level});
      } catch (const FatalError& error) {
        reason = error.detail();
      }
      EXPECT_EQ(reason, c.reason == "(decoded)"
                            ? c.reason
                            : "t.bmp: its run-length data at byte " + at + " " + c.reason)
          << LevelName(level);
    }
  }
}

TEST(BmpDecoderTest, ChannelsOfUpTo8BitsExpandExactlyAnywhereInThePixel) {
  // The masks are given as red, green, blue whatever their place in the pixel; the cases put them
  // in several orders, with narrow channels and with unused bits between them.
  struct Case {
    int bits;
    std::array<std::uint32_t, 3> masks;
  };
  // 37 pixels a row: the vector loops' tails too.
  for (const Case c :
       {Case{32, {0xFF000000u, 0xFF0000u, 0xFF00u}}, Case{32, {0xFFu, 0xFF00u, 0xFF0000u}},
        Case{32, {0xFF00u, 0xFF000000u, 0xFFu}}, Case{32, {0x7F000000u, 0x3F0000u, 0x1Fu}},
        Case{32, {0x1C0u, 0x38u, 0x7u}}, Case{32, {0x4u, 0x10000u, 0x80000000u}},
        Case{16, {0xF800u, 0x07E0u, 0x001Fu}}, Case{16, {0x7C00u, 0x03E0u, 0x001Fu}},
        Case{16, {0x0F00u, 0x00F0u, 0x000Fu}}, Case{16, {0x00FFu, 0xC000u, 0x3F00u}},
        Case{16, {0x3u, 0xCu, 0x30u}}}) {
    SCOPED_TRACE(std::to_string(c.bits) + "-bit, red mask " + std::to_string(c.masks[0]));
    Rows rows(3);
    std::vector<std::uint32_t> expected;
    // The seed starts over for each case, so a failure repeats with the same pixels.
    std::uint32_t seed = 99;
    for (auto& row : rows) {
      for (int x = 0; x < 37; ++x) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each platform.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so 16-bit pixels take the
        // upper half.
        const std::uint32_t value = c.bits == 16 ? seed >> 16 : seed;
        row.push_back(value);
        expected.push_back(MaskedColour(value, c.masks));
      }
    }
    // The masks are written for each case, including those that equal a default layout, because
    // compression 3 requires them.
    const std::string file = BuildBmp({.width = 37,
                                       .height = 3,
                                       .bitCount = static_cast<std::uint16_t>(c.bits),
                                       .compression = 3,
                                       .masks = {c.masks.begin(), c.masks.end()},
                                       .pixels = PackRows(c.bits, rows)});
    for (const VectorLevel level : kVectorLevels) {
      EXPECT_EQ(DecodeChecked(file, DecodeOptions{1, 0, level}).pixels, expected)
          << LevelName(level);
    }
  }
}

TEST(BmpDecoderTest, EveryVectorLevelDecodesEveryWidthAlike) {
  // Every width from 1 to 33 pixels and about the widest vector steps (64 pixels): each
  // kernel's loop and each of its tails.
  struct Kind {
    std::string name;
    int bits;
    std::uint32_t compression;
    std::array<std::uint32_t, 3> masks;
    std::uint32_t colours;  // for palettes; 0 for pixels of their own colour
  };
  // The uncompressed kinds of 16 bits and more carry masks too: these describe the default layout
  // and serve to work out the expected pixels. The palette kinds have none, as their colour count
  // is not 0.
  const std::vector<Kind> kinds = {
      {"4-bit", 4, 0, {}, 16},
      {"4-bit, short palette", 4, 0, {}, 11},
      {"8-bit", 8, 0, {}, 256},
      {"8-bit, short palette", 8, 0, {}, 201},
      {"16-bit 5-5-5", 16, 0, {0x7C00, 0x03E0, 0x001F}, 0},
      {"16-bit 5-6-5", 16, 3, {0xF800, 0x07E0, 0x001F}, 0},
      {"16-bit 8-bit blue, 1-bit red", 16, 3, {0x0100, 0xFE00, 0x00FF}, 0},
      {"24-bit", 24, 0, {0xFF0000, 0xFF00, 0xFF}, 0},
      {"32-bit", 32, 0, {0xFF0000, 0xFF00, 0xFF}, 0},
      {"32-bit red-green-blue-unused", 32, 3, {0xFF000000, 0xFF0000, 0xFF00}, 0},
      {"32-bit 7-6-5", 32, 3, {0x7F000000, 0x3F0000, 0x1F}, 0},
  };
  std::vector<int> widths;
  for (int w = 1; w <= 33; ++w) {
    widths.push_back(w);
  }
  // One short of, at and past 64 and 128 pixels, where a loop of 64-pixel steps leaves a tail of
  // 63, 0, 1 or 2 pixels.
  for (const int w : {63, 64, 65, 66, 127, 128, 129}) {
    widths.push_back(w);
  }
  for (const Kind& kind : kinds) {
    for (const int width : widths) {
      SCOPED_TRACE(kind.name + ", " + std::to_string(width) + " pixels wide");
      // Two rows, so that a write past the end of one, or a wrong step to the next, shows up.
      Rows rows(2);
      std::vector<std::uint32_t> expected;
      // Each width starts from another seed and so gets pixels of its own.
      std::uint32_t seed = static_cast<std::uint32_t>(width) * 7919u;
      for (auto& row : rows) {
        for (int x = 0; x < width; ++x) {
          seed = seed * 1103515245u + 12345u;
          if (kind.colours != 0) {
            // Drops the low eight bits, which vary least, before the index is reduced to the
            // palette.
            row.push_back((seed >> 8) % kind.colours);
            expected.push_back(kOpaque | Colour(row.back()));
          } else {
            // The shift binds tighter than the exclusive or, so low bits are mixed into higher
            // ones. For 24-bit pixels the top byte is surplus: PackRows leaves it out, and the
            // masks ignore it.
            row.push_back(kind.bits == 16 ? seed >> 16 : seed ^ seed << 7);
            expected.push_back(MaskedColour(row.back(), kind.masks));
          }
        }
      }
      BmpFields fields{.width = width,
                       .height = 2,
                       .bitCount = static_cast<std::uint16_t>(kind.bits),
                       .compression = kind.compression,
                       .colorsUsed = kind.colours,
                       .pixels = PackRows(kind.bits, rows)};
      // BuildBmp writes whatever masks it is given, so a kind without bit fields must not pass its
      // masks on, or 12 extra bytes would land in the file.
      if (kind.compression == 3) {
        fields.masks = {kind.masks.begin(), kind.masks.end()};
      }
      if (kind.colours != 0) {
        fields.palette = Palette(kind.colours);
      }
      const std::string file = BuildBmp(fields);
      for (const VectorLevel level : kVectorLevels) {
        EXPECT_EQ(DecodeChecked(file, DecodeOptions{1, 0, level}).pixels, expected)
            << LevelName(level);
      }
    }
  }
}

TEST(BmpDecoderTest, AnIndexPastThePaletteIsReportedWhereverTheVectorsMeetIt) {
  // 70 pixels a row: the first pixel, the ends of 32- and 64-pixel steps, and the tail.
  for (const int bits : {4, 8}) {
    for (const int x : {0, 15, 16, 31, 32, 63, 64, 69}) {
      SCOPED_TRACE(std::to_string(bits) + "-bit, column " + std::to_string(x));
      Rows rows = IndexRows(70, 3, 9);
      // Gives an index from 9 to 15, past the nine colours yet small enough for a nibble: column
      // 69 gets 9 + 6 = 15.
      rows[1][x] = 9 + static_cast<std::uint32_t>(x) % 7;
      const std::string file = BuildBmp({.width = 70,
                                         .height = 3,
                                         .bitCount = static_cast<std::uint16_t>(bits),
                                         .colorsUsed = 9,
                                         .palette = Palette(9),
                                         .pixels = PackRows(bits, rows)});
      const MemorySource source(Bytes(file));
      const BmpDecoder decoder(source, "t.bmp");
      std::vector<std::uint32_t> pixels(70 * 3);
      for (const VectorLevel level : kVectorLevels) {
        try {
          decoder.decode(pixels.data(), 70, DecodeOptions{1, 0, level});
          ADD_FAILURE() << "decoded at " << LevelName(level);
        } catch (const FatalError& error) {
          // Column and row are those of the picture from its top left corner, so a kernel that
          // checks a whole step at once still has to name the exact pixel.
          EXPECT_EQ(error.detail(), "t.bmp: the pixel at " + std::to_string(x) +
                                        ", 1 has colour index " + std::to_string(rows[1][x]) +
                                        ", past its palette of 9 colours")
              << LevelName(level);
        }
      }
    }
  }
}

// Runs a file and returns the error text without its name prefix. Any error must be of the kind
// BadPicture. A file that decodes returns "(decoded)", which equals none of the expected reasons
// and so fails the case.
std::string Reason(const std::string& file) {
  try {
    DecodeChecked(file);
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::BadPicture);
    const std::string prefix = "t.bmp: ";
    EXPECT_EQ(error.detail().substr(0, prefix.size()), prefix);
    return error.detail().substr(prefix.size());
  }
  return "(decoded)";
}

// A 4 x 4 8-bit picture with a 4-colour palette: headers to byte 54, palette to 70, the
// rows from the bottom at 70, 74, 78 and 82, the end at 86.
BmpFields Small8() {
  // Fields not named here keep their defaults: a 40-byte header, no compression and a data offset
  // that BuildBmp works out. The offset is 54 + 4 * 4 = 70, and a case that changes a size gets a
  // new one unless it sets dataOffset.
  return {.width = 4,
          .height = 4,
          .bitCount = 8,
          .colorsUsed = 4,
          .palette = Palette(4),
          .pixels = PackRows(8, IndexRows(4, 4, 4))};
}

// Has the same headers and palette as Small8, so the codes start at byte 70 too: a fault in the
// second two-byte code is reported at byte 72. A height of 1 brings the last row within reach of a
// single end of line.
BmpFields Rle8(std::string data, int height = 4) {
  return {.width = 4,
          .height = height,
          .bitCount = 8,
          .compression = 1,
          .colorsUsed = 4,
          .palette = Palette(4),
          .pixels = std::move(data)};
}

// The reason is the whole error text after "t.bmp: ", compared for equality and not searched for.
struct BadCase {
  std::string name;
  std::string file;
  std::string reason;
};

std::vector<BadCase> BadCases() {
  const std::string small = BuildBmp(Small8());
  // Changes fields before the file is built, so the offsets and sizes that BuildBmp derives still
  // fit, and the fault is the one the case is about.
  auto with = [](auto change) {
    BmpFields fields = Small8();
    change(fields);
    return BuildBmp(fields);
  };
  // Overwrites bytes of the finished file instead. An offset past the end needs this, because
  // BuildBmp would lengthen the file to reach an offset set in the fields.
  auto patched = [&](std::size_t at, std::uint32_t value, int bytes) {
    std::string file = small;
    Put(file, at, value, bytes);
    return file;
  };
  const std::string ends = "the file ends at byte ";
  // The sizes in the reasons can be worked out: a declared size of 1000 runs to 70 + 1000 = 1070,
  // and 8192 x 8192 pixels of 8 bits run to 70 + 67108864. Decoded at four bytes a pixel, that
  // picture takes exactly the 268435456 bytes allowed, so it gets as far as the missing data,
  // while one more row is refused for its size.
  return {
      {"empty file", "", "it does not begin with the BMP signature \"BM\""},
      {"another signature", "BA" + small.substr(2),
       "it does not begin with the BMP signature \"BM\""},
      {"cut in the file header", small.substr(0, 10), ends + "10 inside its file header"},
      {"cut in the info header", small.substr(0, 30), ends + "30 inside its 40-byte info header"},
      {"cut in the palette", small.substr(0, 62),
       "its pixel data offset 70 lies past the end of the file at byte 62"},
      {"cut in the first row", small.substr(0, 72), ends + "72 but its pixel data runs to byte 86"},
      {"cut in the last row", small.substr(0, 85), ends + "85 but its pixel data runs to byte 86"},
      {"more data declared than held", with([](BmpFields& f) { f.sizeImage = 1000; }),
       ends + "86 but its pixel data runs to byte 1070"},
      {"unknown header size", with([](BmpFields& f) { f.infoSize = 66; }),
       "its info header size 66 is none of 12, 16, 40, 52, 56, 64, 108 and 124"},
      {"width 0", with([](BmpFields& f) { f.width = 0; }), "its width 0 is outside 1 to 32767"},
      {"negative width", with([](BmpFields& f) { f.width = -4; }),
       "its width -4 is outside 1 to 32767"},
      {"width 32768", with([](BmpFields& f) { f.width = 32768; }),
       "its width 32768 is outside 1 to 32767"},
      {"height 0", with([](BmpFields& f) { f.height = 0; }),
       "its height 0 is outside 1 to 32767 rows, bottom-up or top-down"},
      {"height 32768", with([](BmpFields& f) { f.height = 32768; }),
       "its height 32768 is outside 1 to 32767 rows, bottom-up or top-down"},
      {"height -32768", with([](BmpFields& f) { f.height = -32768; }),
       "its height -32768 is outside 1 to 32767 rows, bottom-up or top-down"},
      {"the most negative height", with([](BmpFields& f) { f.height = INT32_MIN; }),
       "its height -2147483648 is outside 1 to 32767 rows, bottom-up or top-down"},
      {"OS/2 1.x width 0", with([](BmpFields& f) { f.infoSize = 12, f.width = 0; }),
       "its width 0 is outside 1 to 32767"},
      {"OS/2 1.x height 40000", with([](BmpFields& f) { f.infoSize = 12, f.height = 40000; }),
       "its height 40000 is outside 1 to 32767 rows, bottom-up or top-down"},
      {"decoded larger than allowed",
       with([](BmpFields& f) { f.width = 32767, f.height = 32767, f.pixels.clear(); }),
       "its 32767 x 32767 pixels would take 4294705156 bytes decoded, more than the 268435456 "
       "allowed"},
      {"decoded just larger than allowed",
       with([](BmpFields& f) { f.width = 8192, f.height = 8193, f.pixels.clear(); }),
       "its 8192 x 8193 pixels would take 268468224 bytes decoded, more than the 268435456 "
       "allowed"},
      {"decoded as large as allowed, data missing",
       with([](BmpFields& f) { f.width = 8192, f.height = 8192, f.pixels.clear(); }),
       ends + "70 but its pixel data runs to byte 67108934"},
      {"two planes", with([](BmpFields& f) { f.planes = 2; }), "its plane count is 2, not 1"},
      {"bit count 7", with([](BmpFields& f) { f.bitCount = 7; }),
       "its bit count 7 is none of 1, 2, 4, 8, 16, 24 and 32"},
      {"bit count 64", with([](BmpFields& f) { f.bitCount = 64; }),
       "its bit count 64 is none of 1, 2, 4, 8, 16, 24 and 32"},
      {"8-bit run-length with 4-bit pixels",
       with([](BmpFields& f) { f.compression = 1, f.bitCount = 4; }),
       "it is run-length compressed for 8-bit pixels but its bit count is 4"},
      {"4-bit run-length with 8-bit pixels", with([](BmpFields& f) { f.compression = 2; }),
       "it is run-length compressed for 4-bit pixels but its bit count is 8"},
      {"run-length and top-down", with([](BmpFields& f) { f.compression = 1, f.height = -4; }),
       "it is run-length compressed and top-down, which cannot be"},
      {"bit fields with 24-bit pixels", with([](BmpFields& f) {
         // The three masks are complete, separate and fit 24 bits, which leaves the bit count as
         // the sole fault.
         f.compression = 3, f.bitCount = 24, f.palette.clear(), f.masks = {0xFF0000, 0xFF00, 0xFF};
       }),
       "it has colour masks but its bit count 24 is neither 16 nor 32"},
      {"embedded JPEG", with([](BmpFields& f) { f.compression = 4; }),
       "it holds an embedded JPEG picture, which is not supported"},
      {"embedded PNG", with([](BmpFields& f) { f.compression = 5; }),
       "it holds an embedded PNG picture, which is not supported"},
      {"OS/2 Huffman",
       with([](BmpFields& f) { f.infoSize = 64, f.compression = 3, f.bitCount = 1; }),
       "it is compressed with OS/2 Huffman coding, which is not supported"},
      {"OS/2 24-bit run-length", with([](BmpFields& f) { f.infoSize = 64, f.compression = 4; }),
       "it is compressed with OS/2 24-bit run-length coding, which is not supported"},
      {"unknown compression", with([](BmpFields& f) { f.compression = 9; }),
       "its compression method 9 is unknown"},
      {"empty colour mask",
       BuildBmp({.bitCount = 16,
                 .compression = 3,
                 .masks = {0xF800, 0, 0x1F},
                 .pixels = std::string(4, '\0')}),
       "its green colour mask is empty"},
      {"colour mask in two runs",
       BuildBmp({.bitCount = 32,
                 .compression = 3,
                 .masks = {0xF0F0, 0xF0000, 0xF00000},
                 .pixels = std::string(4, '\0')}),
       "its red colour mask 0xF0F0 is not one run of bits"},
      {"overlapping colour masks",
       BuildBmp({.bitCount = 16,
                 .compression = 3,
                 .masks = {0xF800, 0x0FE0, 0x1F},
                 .pixels = std::string(4, '\0')}),
       "its colour masks 0xF800, 0xFE0 and 0x1F overlap"},
      {"colour mask beyond 16 bits",
       BuildBmp({.bitCount = 16,
                 .compression = 3,
                 .masks = {0xF800, 0x07E0, 0x1F0000},
                 .pixels = std::string(4, '\0')}),
       "its blue colour mask 0x1F0000 has bits outside the 16-bit pixel"},
      {"cut in the colour masks",
       BuildBmp({.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0}}),
       ends + "62 inside its colour masks"},
      {"offset inside the headers", with([](BmpFields& f) { f.dataOffset = 20; }),
       "its pixel data offset 20 lies inside its headers, which end at byte 54"},
      {"offset inside the palette", with([](BmpFields& f) { f.dataOffset = 60; }),
       "its palette of 4 colours runs to byte 70, past the start of its pixel data at byte 60"},
      {"offset past the end", patched(10, 5000, 4),
       "its pixel data offset 5000 lies past the end of the file at byte 86"},
      {"palette longer than its room", with([](BmpFields& f) { f.colorsUsed = 1000; }),
       "its palette of 1000 colours runs to byte 4054, past the start of its pixel data at byte "
       "70"},
      {"OS/2 1.x without a palette",
       BuildBmp({.infoSize = 12,
                 .width = 4,
                 .height = 1,
                 .bitCount = 8,
                 .pixels = std::string(4, '\0')}),
       "it has no room for a palette before its pixel data at byte 26"},
      {"colour index past the palette", with([](BmpFields& f) {
         // The 7 stands in the second row from the top, and the error counts from there, although
         // the file stores that row third.
         f.pixels = PackRows(8, {{0, 1, 2, 3}, {0, 1, 7, 3}, {0, 0, 0, 0}, {3, 3, 3, 3}});
       }),
       "the pixel at 2, 1 has colour index 7, past its palette of 4 colours"},
      {"1-bit index past a palette of one",
       BuildBmp({.width = 9,
                 .height = 1,
                 .bitCount = 1,
                 .colorsUsed = 1,
                 .palette = {0xFFFFFF},
                 .pixels = PackRows(1, {{0, 0, 0, 0, 0, 0, 0, 0, 1}})}),
       "the pixel at 8, 0 has colour index 1, past its palette of 1 colour"},
      {"run past the end of a row", BuildBmp(Rle8(Rle({5, 1, 0, 1}))),
       "its run-length data at byte 70 runs 5 pixels from column 0, past the end of its row"},
      {"literal run past the end of a row", BuildBmp(Rle8(Rle({2, 1, 0, 3, 1, 1, 1, 0, 0, 1}))),
       "its run-length data at byte 72 runs 3 pixels from column 2, past the end of its row"},
      {"move past the end of a row", BuildBmp(Rle8(Rle({0, 2, 5, 0, 0, 1}))),
       "its run-length data at byte 70 moves out of the picture"},
      {"move past the last row", BuildBmp(Rle8(Rle({0, 2, 0, 4, 0, 1}))),
       "its run-length data at byte 70 moves out of the picture"},
      {"no end-of-picture marker", BuildBmp(Rle8(Rle({2, 1, 0, 0}))),
       "its run-length data ends at byte 74 without an end-of-picture marker"},
      {"no run-length data at all", BuildBmp(Rle8("")),
       "its run-length data ends at byte 70 without an end-of-picture marker"},
      {"cut inside a move", BuildBmp(Rle8(Rle({0, 2, 1}))),
       "its run-length data ends at byte 73 without an end-of-picture marker"},
      {"cut inside a literal run", BuildBmp(Rle8(Rle({0, 4, 1, 2}))),
       "its run-length data ends at byte 74 inside a run of literal pixels"},
      {"run-length index past the palette", BuildBmp(Rle8(Rle({2, 7, 0, 1}))),
       "its run-length data at byte 70 uses colour index 7, past its palette of 4 colours"},
      {"literal index past the palette", BuildBmp(Rle8(Rle({0, 3, 1, 2, 9, 0, 0, 1}))),
       "its run-length data at byte 70 uses colour index 9, past its palette of 4 colours"},
      {"4-bit run-length low nibble past the palette",
       BuildBmp({.width = 4,
                 .height = 1,
                 .bitCount = 4,
                 .compression = 2,
                 .colorsUsed = 4,
                 .palette = Palette(4),
                 .pixels = Rle({2, 0x17, 0, 1})}),
       "its run-length data at byte 70 uses colour index 7, past its palette of 4 colours"},
      {"end of line past the last row", BuildBmp(Rle8(Rle({0, 0, 0, 0, 0, 1}), 1)),
       "its run-length data at byte 72 ends a line past the last row"},
      {"run past the last row", BuildBmp(Rle8(Rle({0, 0, 1, 1, 0, 1}), 1)),
       "its run-length data at byte 72 lies past the last row"},
      {"run-length data declared past the end",
       [] {
         BmpFields f = Rle8(Rle({0, 1}));
         // Declares 10 bytes of data where 2 are held, so the data should run to byte 80 in a file
         // of 72. Rle8 has no parameter for this field, hence the function called on the spot.
         f.sizeImage = 10;
         return BuildBmp(f);
       }(),
       ends + "72 but its pixel data runs to byte 80"},
  };
}

// Several files have more than one thing out of order, so equal texts also fix which check comes
// first: a file cut in its palette is reported for its data offset.
TEST(BmpDecoderTest, RejectsFaultyFilesWithTheReason) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reason(c.file), c.reason);
  }
}

TEST(BmpDecoderTest, ReportsTheFirstFaultInFileOrderWhateverTheThreads) {
  // Rows from the bottom in the file: row 15 from the top comes before row 3.
  Rows rows = IndexRows(6, 20, 4);
  // Rows 3 and 15 from the top are rows 16 and 4 of the file. The two bad indexes differ, so the
  // message tells which one was found.
  rows[3][1] = 9;
  rows[15][4] = 8;
  const std::string file = BuildBmp({.width = 6,
                                     .height = 20,
                                     .bitCount = 8,
                                     .colorsUsed = 4,
                                     .palette = Palette(4),
                                     .pixels = PackRows(8, rows)});
  const MemorySource source(Bytes(file));
  const BmpDecoder decoder(source, "t.bmp");
  std::vector<std::uint32_t> pixels(6 * 20);
  // A row is 6 bytes padded to 8, so bands of 8 bytes hold one row each; the last pair has as many
  // threads as rows. The later fault may then be met first and must still give way to the earlier
  // one.
  for (const DecodeOptions options :
       {DecodeOptions{1, 0}, DecodeOptions{5, 8}, DecodeOptions{20, 1}}) {
    try {
      decoder.decode(pixels.data(), 6, options);
      ADD_FAILURE() << "decoded";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.detail(),
                "t.bmp: the pixel at 4, 15 has colour index 8, past its palette of 4 colours")
          << options.threads << " threads";
    }
  }
}

}  // namespace
}  // namespace tolvarn::bmp
