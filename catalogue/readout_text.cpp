#include "catalogue/readout_text.h"

#include <algorithm>

#include "catalogue/text_encoding.h"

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

// The byte at which the name's code point number kShownNameLength begins (each begins with a
// byte that is not a continuation byte, 10xxxxxx), or the name's size when it has no more.
// Counts in blocks with no early exit, which the compiler turns into vector code.
std::size_t ShownNameEnd(std::string_view name) {
  std::size_t end = 0;
  std::size_t left = kShownNameLength;
  while (left > 0 && end < name.size()) {
    // `left` bytes hold at most `left` code points, so the block never passes the cut.
    const std::size_t block = std::min(left, name.size() - end);
    std::size_t starts = 0;
    for (std::size_t i = end; i < end + block; ++i) {
      starts += IsContinuation(name[i]) ? 0 : 1;
    }
    end += block;
    left -= starts;
  }
  while (end < name.size() && IsContinuation(name[end])) {
    ++end;
  }
  return end;
}

// The name as the texts show it: whole, or its first kShownNameLength code points and "…".
void AppendName(std::string& text, std::string_view name) {
  // No more bytes than the shown code points: nothing to count.
  const std::size_t end = name.size() <= kShownNameLength ? name.size() : ShownNameEnd(name);
  text += name.substr(0, end);
  if (end < name.size()) {
    text += "\u2026";
  }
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
