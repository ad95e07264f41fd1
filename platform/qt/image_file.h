#pragma once

#include <QImage>
#include <string>

namespace tolvarn::platform::qt {

// Loads the BMP file `fileName` (UTF-8) into a QImage of Format_RGB32 that holds the codec's
// buffer itself, without a copy; the buffer goes to the next picture when the image's last
// copy goes. Throws FatalError as bmp::DecodeBmpFile does, or OutOfMemory when Qt cannot
// hold the image.
QImage ReadImage(const std::string& fileName);

}  // namespace tolvarn::platform::qt
