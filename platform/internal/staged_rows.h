#pragma once

#include <memory>
#include <string>

#include "bmp/staged_picture.h"

namespace tolvarn::platform {

// Opens a picture file for decoding in stages (bmp::StagedPicture). Throws FatalError as
// DecodeBmpFile does, OutOfMemory too when the memory to decode it cannot be had.
std::unique_ptr<bmp::StagedPicture> OpenInStages(const std::string& fileName);

// The rows of a picture decoded in stages that no view has needed yet. A picture's native
// state holds it after the memory those rows go into, so that it goes first.
class StagedRows {
 public:
  StagedRows() = default;
  // Takes the decoding over; none when every row is decoded already.
  explicit StagedRows(std::unique_ptr<bmp::StagedPicture> decoding);

  // Whether some rows are not decoded yet.
  bool wait() const { return decoding_ != nullptr; }
  // Makes the rows [top, bottom) decoded, and maybe others (bmp::StagedPicture::decodeRows);
  // the file is let go once every row is. Throws FatalError when reading the file fails.
  void need(int top, int bottom) const;
  // The rows that a view `height` logical pixels high shows with the picture's top at `y`,
  // and one more each side for a position between pixels; `y` is one that PictureCanShow
  // takes.
  void needShown(float y, double height) const;

 private:
  mutable std::unique_ptr<bmp::StagedPicture> decoding_;
};

// Makes `rows` the picture whose rows wait to be decoded once its first view is out: held
// weakly, so that the wait keeps no memory that releasing the picture would hand to the next
// one. The pointer shares the ownership of the memory the rows go into.
void AwaitRows(std::weak_ptr<const StagedRows> rows);
// Whether that picture is still held and has rows not decoded yet.
bool RowsWait();
// Decodes every row of that picture not decoded yet. Throws FatalError when reading fails.
void DecodeWaitingRows();

}  // namespace tolvarn::platform
