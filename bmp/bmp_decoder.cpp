/*
 * Turns a BMP file whose headers have been checked into 32-bit pixels, sharing the work among
 * threads. Construction reads the format and builds the row converter from it; the decoding
 * methods are const and leave both unchanged. Run-length data goes to RleDecoder, while the other
 * layouts pass through decodeFileRows, which splits a range of file rows into shares, and
 * decodeBand, which reads and converts one share. Rows are counted in file order until decodeBand
 * maps them to picture rows.
 */
#include "bmp/bmp_decoder.h"

#include <algorithm>
#include <span>
#include <vector>

#include "bmp/parallel_shares.h"
#include "bmp/rle_decoder.h"
#include "bmp/usable_cores.h"

namespace tolvarn::bmp {
namespace {

// One thread per this many bytes of file or picture: below it a thread costs more than
// it saves.
constexpr std::uint64_t kBytesPerThread = std::uint64_t{1} << 20;
constexpr std::size_t kDefaultBandBytes = std::size_t{256} << 10;

}  // namespace

// Members are initialised in the order the class declares them: name_ takes over the string first,
// so the later ones use name_ and not the moved-from parameter, and rows_ needs format_ complete.
BmpDecoder::BmpDecoder(const ByteSource& source, std::string name)
    : source_(source),
      name_(std::move(name)),
      format_(ReadBmpFormat(source, name_)),
      rows_(format_, name_) {}

void BmpDecoder::decode(std::uint32_t* pixels, std::size_t stride,
                        const DecodeOptions& options) const {
  const auto rows = static_cast<std::uint64_t>(format_.height);
  if (format_.layout == Layout::Rle8 || format_.layout == Layout::Rle4) {
    const std::size_t piece = options.bandBytes != 0 ? options.bandBytes : kDefaultBandBytes;
    RleDecoder(source_, format_, name_)
        .decode(pixels, stride, threadCount(options, rows), piece,
                UsableVectorLevel(options.vectors));
  } else {
    decodeFileRows(0, rows, pixels, stride, options);
  }
}

bool BmpDecoder::rowsCannotFail() const noexcept {
  switch (format_.layout) {
    case Layout::Rle8:
    case Layout::Rle4:
      return false;
    case Layout::Indexed:
      // An index of n bits can reach 2^n entries: at 8 bits a palette of 200 colours leaves the
      // indexes 200 to 255 without one, and they come to light only in the pixel data.
      return format_.paletteCount == (1 << format_.bitCount);
    default:
      return true;
  }
}

void BmpDecoder::decodeRows(int top, int bottom, std::uint32_t* pixels, std::size_t stride,
                            const DecodeOptions& options) const {
  top = std::clamp(top, 0, format_.height);
  // Clamping against the already clamped top turns a reversed range into an empty one, for which
  // decodeFileRows does nothing.
  bottom = std::clamp(bottom, top, format_.height);
  // A bottom-up file holds the picture's top rows at its end.
  const auto first = static_cast<std::uint64_t>(format_.topDown ? top : format_.height - bottom);
  // In a bottom-up picture of 100 rows, the picture rows [10, 30) are the file rows [70, 90).
  decodeFileRows(first, first + static_cast<std::uint64_t>(bottom - top), pixels, stride, options);
}

unsigned BmpDecoder::threadCount(const DecodeOptions& options, std::uint64_t rows) const {
  std::uint64_t threads = options.threads;
  if (threads == 0) {
    // The larger of file data and decoded picture counts, scaled to the rows asked for: 4096 x
    // 4096 at 24 bits is 48 MiB of file but 64 MiB decoded, so up to 64 threads if there are the
    // cores.
    const std::uint64_t whole = std::max(format_.dataSize, std::uint64_t{4} * width() * height());
    const std::uint64_t work = whole * rows / static_cast<std::uint64_t>(format_.height);
    threads =
        std::min<std::uint64_t>(UsableCores(), std::max<std::uint64_t>(1, work / kBytesPerThread));
  }
  // The cap at one thread per row applies to a caller's own count too, so no share of a non-empty
  // range is empty.
  return static_cast<unsigned>(std::min<std::uint64_t>(threads, std::max<std::uint64_t>(rows, 1)));
}

void BmpDecoder::decodeFileRows(std::uint64_t firstRow, std::uint64_t endRow, std::uint32_t* pixels,
                                std::size_t stride, const DecodeOptions& options) const {
  const std::uint64_t rows = endRow - firstRow;
  if (rows == 0) {
    return;
  }
  const std::uint64_t threads = threadCount(options, rows);
  const std::size_t band = options.bandBytes != 0 ? options.bandBytes : kDefaultBandBytes;
  // A row longer than the band is still read whole, one at a time. Rows of 12288 bytes go 21 to
  // the default band.
  const std::uint64_t rowsPerRead = std::max<std::uint64_t>(1, band / format_.rowBytes);
  const VectorLevel level = UsableVectorLevel(options.vectors);
  // Share t converts the file's rows firstRow + [t * rows / threads, (t + 1) * rows / threads).
  RunShares(threads, [&](std::size_t share) {
    // Multiplying before dividing makes neighbouring shares meet exactly: 10 rows on 3 threads
    // split into [0, 3), [3, 6) and [6, 10). The shares write different picture rows, so they need
    // no lock.
    decodeBand(firstRow + share * rows / threads, firstRow + (share + 1) * rows / threads,
               rowsPerRead, pixels, stride, level);
  });
}

void BmpDecoder::decodeBand(std::uint64_t firstRow, std::uint64_t endRow, std::uint64_t rowsPerRead,
                            std::uint32_t* pixels, std::size_t stride, VectorLevel level) const {
  const std::uint64_t rowBytes = format_.rowBytes;
  // Each share has a buffer of its own, no larger than its rows need.
  std::vector<std::uint8_t> buffer(std::min(rowsPerRead, endRow - firstRow) * rowBytes);
  for (std::uint64_t row = firstRow; row < endRow; row += rowsPerRead) {
    const std::uint64_t count = std::min(rowsPerRead, endRow - row);
    source_.readAt(format_.dataOffset + row * rowBytes, std::span(buffer.data(), count * rowBytes));
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t fileRow = row + i;
      const int y = static_cast<int>(format_.topDown ? fileRow : format_.height - 1 - fileRow);
      // The pixels pointer stands for picture row 0 even when only some rows are decoded, so y
      // counts from the picture's top.
      rows_.convert(buffer.data() + i * rowBytes, pixels + static_cast<std::size_t>(y) * stride, y,
                    level);
    }
  }
}

}  // namespace tolvarn::bmp
