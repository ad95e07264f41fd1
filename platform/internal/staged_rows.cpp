/*
 * Decodes a picture's rows on demand and keeps one process-wide weak reference to the picture
 * whose remaining rows are to be finished later. The decoder is dropped as soon as it is complete,
 * so a null decoder means that no row is left to decode. AwaitRows sets the reference, RowsWait
 * asks about it and DecodeWaitingRows clears it and finishes the rows.
 */
#include "platform/internal/staged_rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>
#include <utility>

#include "catalogue/fatal_error.h"

namespace tolvarn::platform {

namespace {

struct Waiting {
  std::mutex mutex;
  std::weak_ptr<const StagedRows> rows;
};
Waiting& TheWaiting() {
  static Waiting waiting;
  return waiting;
}

}  // namespace

std::unique_ptr<bmp::StagedPicture> OpenInStages(const std::string& fileName) {
  try {
    return std::make_unique<bmp::StagedPicture>(fileName);
  } catch (const std::bad_alloc&) {
    // The smaller allocations: run-length data, read whole, and the threads' bands.
    throw FatalError(ErrorKind::OutOfMemory, fileName + ": the memory to decode it cannot be had");
  }
}

StagedRows::StagedRows(std::unique_ptr<bmp::StagedPicture> decoding)
    : decoding_(std::move(decoding)) {
  if (decoding_ && decoding_->complete()) {
    decoding_.reset();
  }
}

void StagedRows::need(int top, int bottom) const {
  if (!decoding_) {
    return;
  }
  decoding_->decodeRows(top, bottom);
  if (decoding_->complete()) {
    decoding_.reset();
  }
}

void StagedRows::needShown(float y, double height) const {
  // Positions far past the picture are clamped before they become rows.
  const double top = std::floor(-static_cast<double>(y)) - 1;
  // With y = -10.5 and a height of 100, top is 10 - 1 = 9 and bottom is 111 + 1 = 112, so rows 9
  // to 111 are decoded.
  const double bottom = std::ceil(-static_cast<double>(y) + height) + 1;
  need(static_cast<int>(std::clamp(top, double{INT_MIN}, double{INT_MAX})),
       static_cast<int>(std::clamp(bottom, double{INT_MIN}, double{INT_MAX})));
}

void AwaitRows(std::weak_ptr<const StagedRows> rows) {
  Waiting& waiting = TheWaiting();
  const std::lock_guard lock(waiting.mutex);
  waiting.rows = std::move(rows);
}

bool RowsWait() {
  Waiting& waiting = TheWaiting();
  const std::lock_guard lock(waiting.mutex);
  const std::shared_ptr<const StagedRows> rows = waiting.rows.lock();
  return rows && rows->wait();
}

void DecodeWaitingRows() {
  std::shared_ptr<const StagedRows> rows;
  {
    // The mutex is held only for this block, so the decoding below does not block the other two
    // functions. The local shared pointer keeps the rows alive meanwhile.
    Waiting& waiting = TheWaiting();
    const std::lock_guard lock(waiting.mutex);
    rows = waiting.rows.lock();
    waiting.rows.reset();
  }
  if (rows) {
    rows->need(INT_MIN, INT_MAX);
  }
}

}  // namespace tolvarn::platform
