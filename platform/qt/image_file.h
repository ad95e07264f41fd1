#pragma once

#include <QImage>
#include <memory>
#include <string>

#include "bmp/staged_picture.h"

namespace tolvarn::platform::qt {

// Loads the BMP file `fileName` (UTF-8) into a QImage of Format_RGB32 that holds the codec's
// buffer itself, without a copy; the buffer goes to the next picture when the image's last
// copy goes. Throws FatalError as bmp::DecodeBmpFile does, or OutOfMemory when Qt cannot
// hold the image.
QImage ReadImage(const std::string& fileName);

// A picture file's image and, while some of its rows are not decoded yet, the decoding that
// writes them into the image's memory.
struct StagedImage {
  QImage image;
  std::unique_ptr<bmp::StagedPicture> rest;  // null once every row is decoded
};

// Opens and checks the file as ReadImage does, but decodes only the rows that can still
// fail; the others wait for `rest`. Throws as ReadImage does.
StagedImage ReadImageInStages(const std::string& fileName);

}  // namespace tolvarn::platform::qt
