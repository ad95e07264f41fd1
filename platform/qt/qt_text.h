#pragma once

#include <QString>
#include <string_view>

namespace tolvarn::platform::qt {

// The program's texts are UTF-8 throughout.
inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tolvarn::platform::qt
