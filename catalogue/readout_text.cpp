#include "catalogue/readout_text.h"

#include <algorithm>

namespace tolvarn {

std::string HexText(std::int32_t value) {
  // The magnitude in 64 bits, so that the most negative value has one too.
  const std::int64_t wide = value;
  std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  char digits[16];
  char* end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = "0123456789ABCDEF"[magnitude & 0xF];
    magnitude >>= 4;
  } while (magnitude != 0);
  if (value < 0) {
    *--p = '-';
  }
  return std::string(p, end);
}

namespace {

// The name as the texts show it: whole, or its first kShownNameLength code points and "…".
void AppendName(std::string& text, std::string_view name) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Each code point begins with a byte that is not a continuation byte (10xxxxxx).
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && characters++ == kShownNameLength) {
      text.append(name.substr(0, i));
      text += "\u2026";
      return;
    }
  }
  text += name;
}

// The most bytes the name takes in a text: the cut name and the ellipsis.
std::size_t ShownNameBytes(std::string_view name) {
  return std::min(name.size(), 4 * kShownNameLength + 3);
}

// The pieces both texts end with: "X, Y, L ".
void AppendCoordinates(std::string& text, std::int32_t tileX, std::int32_t tileY,
                       std::int16_t level) {
  text += HexText(tileX);
  text += ", ";
  text += HexText(tileY);
  text += ",";
  // The level in decimal after its sign position, which is a blank unless negative.
  if (level >= 0) {
    text += ' ';
  }
  text += std::to_string(level);
  text += ' ';
}

}  // namespace

std::string BuildStatusText(std::string_view areaName, std::int32_t tileX, std::int32_t tileY,
                            std::int16_t level) {
  std::string text;
  text.reserve(ShownNameBytes(areaName) + 48);
  text += "[";
  AppendName(text, areaName);
  text += "] Teleport coordinates: ";
  AppendCoordinates(text, tileX, tileY, level);
  return text;
}

std::string BuildMessageText(std::string_view areaName, std::int32_t tileX, std::int32_t tileY,
                             std::int16_t level) {
  std::string text;
  text.reserve(ShownNameBytes(areaName) + 64);
  text += "[";
  AppendName(text, areaName);
  text += "]";
  text += "\r\n\r\n";
  text += "Alt+214 Teleport coordinates: ";
  AppendCoordinates(text, tileX, tileY, level);
  return text;
}

}  // namespace tolvarn
