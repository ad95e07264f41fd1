#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bmp/bmp_format.h"
#include "bmp/masked_rows.h"
#include "bmp/palette_rows.h"
#include "bmp/vector_level.h"

namespace tolvarn::bmp {

// Converts the stored rows of an uncompressed picture into 0xFFRRGGBB pixels.
class RowConverter {
 public:
  // `format` and `name` must outlive the converter.
  RowConverter(const BmpFormat& format, const std::string& name);

  // Converts one stored row into the picture's row y, with vector instructions up to
  // `level`. Throws BadPicture for a colour index past the palette.
  void convert(const std::uint8_t* row, std::uint32_t* out, int y, VectorLevel level) const;

 private:
  void convertIndexed(const std::uint8_t* row, std::uint32_t* out, int y, VectorLevel level) const;
  void checkIndexes(const std::uint8_t* row, const std::uint32_t* out, int y) const;
  void convertMasked(const std::uint8_t* row, std::uint32_t* out, VectorLevel level) const;
  std::uint32_t maskedColour(std::uint32_t value) const;

  const BmpFormat& format_;
  const std::string& name_;
  // Masks whose channels all have at most 8 bits convert by shifts and multiplies; the
  // others by a table per channel.
  std::optional<ScaleSet> scales_;
  bool bytes_ = false;  // every channel is 8 bits: shifts alone
  std::array<std::vector<std::uint8_t>, 3> expand_;
  Palette4 palette4_;
  // At 1 and 2 bits a pixel, the colours of every byte value, pixels per byte entries each.
  std::vector<std::uint32_t> byteColours_;
};

}  // namespace tolvarn::bmp
