/*
 * Turns failures to open or read into FatalErrors, and builds the all-or-nothing readAt on
 * readUpTo, which may stop short.
 */
#include "catalogue/input_file.h"

#include "catalogue/fatal_error.h"
#include "catalogue/utf8_path.h"

namespace tolvarn {

void InputFile::throwNotFound(const std::filesystem::path& path, const std::string& name) {
  std::error_code error;
  // The error_code overload reports failure without throwing a filesystem_error, so the caller
  // still gets FileNotFound. The path is made absolute so that even a bare file name has a parent
  // folder to report.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Without a working folder (it was removed) there is no absolute name to give.
  const std::string folder =
      error ? "the working folder" : Utf8FromPath(absolute.lexically_normal().parent_path());
  throw FatalError(ErrorKind::FileNotFound, name + ": there is no such file in " + folder);
}

void InputFile::throwCannotOpen(const std::string& name, const std::string& reason) {
  throw FatalError(ErrorKind::CannotOpenFile, name + ": " + reason);
}

void InputFile::throwNotRegular(const std::string& name) {
  throwCannotOpen(name, "not a regular file");
}

void InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  std::error_code error;
  const std::size_t got = readUpTo(offset, out, error);
  // Tested before the length, since a failed read can also come back short and would pass for the
  // end of the file.
  if (error) {
    throwCannotOpen(name_, error.message());
  }
  if (got < out.size()) {
    // With offset 100 and 20 of 50 bytes read, the report says byte 120.
    throw FatalError(ErrorKind::ReadPastEndOfFile, name_ + ": the file ended at byte " +
                                                       std::to_string(offset + got) +
                                                       " while it was being read");
  }
}

}  // namespace tolvarn
