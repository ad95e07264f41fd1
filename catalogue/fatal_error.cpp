/*
 * Builds each failure's report line from its kind's fixed words and the caller's detail.
 */
#include "catalogue/fatal_error.h"

namespace tolvarn {

std::string_view KindText(ErrorKind kind) {
  // Without a default case, compilers can warn when a new kind has no words here.
  switch (kind) {
    case ErrorKind::FileNotFound:
      return "File not found";
    case ErrorKind::CannotOpenFile:
      return "Cannot open file";
    case ErrorKind::IndexOutOfRange:
      return "Index out of range";
    case ErrorKind::Overflow:
      return "Overflow";
    case ErrorKind::ReadPastEndOfFile:
      return "Read past end of file";
    case ErrorKind::TypeMismatch:
      return "Type mismatch";
    case ErrorKind::BadPicture:
      return "Bad picture";
    case ErrorKind::OutOfMemory:
      return "Out of memory";
    case ErrorKind::NoDisplay:
      return "No display";
    case ErrorKind::WindowSystemFailure:
      return "Window system failure";
  }
  // Reached only by a value that matches no enumerator.
  return "Unknown error";
}

// The base class is initialised first, so its message copies detail before the last initialiser
// moves it away.
FatalError::FatalError(ErrorKind kind, std::string detail)
    : std::runtime_error(std::string(KindText(kind)) + ": " + detail),
      kind_(kind),
      detail_(std::move(detail)) {}

}  // namespace tolvarn
