#pragma once

#include <filesystem>
#include <string_view>

namespace tolvarn::demo {

// Writes `bytes` to dir/name: first into a new file of a temporary name in dir, which is
// then renamed over the name. A reader never sees half a file, a failed write leaves any
// older file whole, and a link at the name would be replaced, never written through (the
// caller refuses links before that). Throws std::runtime_error naming the file and the
// system's reason.
void ReplaceFile(const std::filesystem::path& dir, std::string_view name, std::string_view bytes);

}  // namespace tolvarn::demo
