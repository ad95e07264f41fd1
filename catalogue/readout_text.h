#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvarn {

inline constexpr std::string_view kMessageTitle = "Teleport coordinates";

// The most characters (code points) of an area name that the two texts show; a longer
// name is cut there and followed by "…", so that a long name costs no more than a short one.
inline constexpr std::size_t kShownNameLength = 1000;

// A tile coordinate in upper-case hexadecimal without prefix or leading zeros; a negative
// one as a minus sign and the hexadecimal of its magnitude (-26 gives "-1A").
std::string HexText(std::int32_t value);

// "[name] Teleport coordinates: X, Y, L " on one line. The name is UTF-8.
std::string BuildStatusText(std::string_view areaName, std::int32_t tileX, std::int32_t tileY,
                            std::int16_t level);
// "[name]", an empty line, then "Alt+214 Teleport coordinates: X, Y, L ", joined by CR LF.
std::string BuildMessageText(std::string_view areaName, std::int32_t tileX, std::int32_t tileY,
                             std::int16_t level);

}  // namespace tolvarn
