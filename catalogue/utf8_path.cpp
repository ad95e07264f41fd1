/*
 * Converts names to and from filesystem paths through std::u8string, which std::filesystem reads
 * as UTF-8 whatever the system's code page.
 */
#include "catalogue/utf8_path.h"

namespace tolvarn {

std::filesystem::path PathFromUtf8(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tolvarn
