#pragma once

#include <string_view>

namespace tolvarn::app {

enum class Stream { Output, Errors };

// Writes the text of --help, --version or a refused argument (UTF-8) where the user who
// started the viewer reads it. Returns false when it could not be written.
bool WriteProgramText(std::string_view text, Stream stream);

}  // namespace tolvarn::app
