#include "catalogue/text_encoding.h"

#include <array>
#include <cstdint>

namespace tolvarn {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendWindows1252(out, bytes);
  return out;
}

void AppendWindows1252(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // ASCII stands as it is: take a whole run of it at once.
    const std::size_t runStart = i;
    while (i < bytes.size() && static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
    }
    out.append(bytes.substr(runStart, i - runStart));
    if (i == bytes.size()) {
      break;
    }
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0xA0) {
      AppendUtf8(out, kHighControls[byte - 0x80u]);
    } else {
      AppendUtf8(out, byte);
    }
  }
}

}  // namespace tolvarn
