#pragma once

#include <string>
#include <string_view>

namespace tolvarn {

// True for a UTF-8 continuation byte (10xxxxxx): one that begins no character.
constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Windows-1252 bytes as UTF-8. The five bytes that code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, so that every byte
// decodes and nothing is lost.
std::string DecodeWindows1252(std::string_view bytes);
// The same, appended to `out`.
void AppendWindows1252(std::string& out, std::string_view bytes);

}  // namespace tolvarn
