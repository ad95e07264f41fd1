#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bmp/bmp_format.h"

namespace tolvarn::bmp {

// Converts the stored rows of an uncompressed picture into 0xFFRRGGBB pixels.
class RowConverter {
 public:
  // `format` and `name` must outlive the converter.
  RowConverter(const BmpFormat& format, const std::string& name);

  // Converts one stored row into the picture's row y. Throws BadPicture for a colour index
  // past the palette.
  void Convert(const std::uint8_t* row, std::uint32_t* out, int y) const;

 private:
  // A channel of at most 8 bits expands to 8 as (value * scale + bias) >> 8.
  struct Scaled {
    int shift = 0;
    std::uint32_t mask = 0;
    std::uint32_t scale = 0;
    std::uint32_t bias = 0;
  };
  void ConvertIndexed(const std::uint8_t* row, std::uint32_t* out, int y) const;
  void CheckIndexes(const std::uint8_t* row, const std::uint32_t* out, int y) const;
  void ConvertMasked(const std::uint8_t* row, std::uint32_t* out) const;
  std::uint32_t MaskedColour(std::uint32_t value) const;

  const BmpFormat& format_;
  const std::string& name_;
  // Masks whose channels all have at most 8 bits convert by shifts and multiplies; the
  // others by a table per channel.
  bool scaled_ = false;
  bool bytes_ = false;  // every channel is 8 bits: shifts alone
  std::array<Scaled, 3> scaledChannels_{};
  std::array<std::vector<std::uint8_t>, 3> expand_;
  // Below 8 bits a pixel, the colours of every byte value, pixels per byte entries each.
  std::vector<std::uint32_t> byteColours_;
};

}  // namespace tolvarn::bmp
