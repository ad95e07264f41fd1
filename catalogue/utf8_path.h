#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tolvarn {

// File names are UTF-8 text everywhere in the program; a path holds them in the system's own
// form (UTF-16 on Windows), so every crossing between the two goes through these.
std::filesystem::path PathFromUtf8(std::string_view name);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace tolvarn
