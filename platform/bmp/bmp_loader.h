#pragma once

#include <QImage>
#include <filesystem>

namespace tolvarn::bmp {

// Loads a BMP file into a QImage of Format_RGB32, decoded straight into the image's own
// memory: the memory of the last image released where it is large enough (see
// PixelBuffer::Reuse), and handed on in turn when this image's last copy goes. Throws FatalError:
// FileNotFound, CannotOpenFile (with the system's reason), BadPicture (with the reason) or
// OutOfMemory, each naming the file as `path` gives it.
QImage LoadPicture(const std::filesystem::path& path);

}  // namespace tolvarn::bmp
