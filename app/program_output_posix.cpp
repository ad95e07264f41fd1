/*
 * Writes the text to the chosen standard stream and flushes it, so that an error held back by
 * buffering still returns false.
 */
#include <cstdio>

#include "app/program_output.h"

namespace tolvarn::app {

bool WriteProgramText(std::string_view text, Stream stream) {
  std::FILE* file = stream == Stream::Output ? stdout : stderr;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fflush(file) == 0 && written;
}

}  // namespace tolvarn::app
