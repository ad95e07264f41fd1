#include "bmp/rle_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <span>
#include <vector>

#include "bmp/palette_rows.h"
#include "bmp/parallel_shares.h"
#include "bmp/vector_kernels.h"

namespace tolvarn::bmp {
namespace {

constexpr std::uint64_t kNoStop = std::numeric_limits<std::uint64_t>::max();
// The most bytes one code takes: a literal run of 255 pixels with its pad byte.
constexpr std::size_t kLongestCode = 2 + 256;

std::string Num(std::uint64_t value) { return std::to_string(value); }

// The pixels a run writes at a time, past its end where there is room.
constexpr unsigned kBlock = 32;

// Runs are short, a few to a few dozen pixels. Where `room` pixels from `out` may be written
// (later codes write the pixels past the run), a run is written in blocks of kBlock pixels:
// a few vector stores, and for most runs no loop whose end the processor must guess.
// Otherwise two pixels a store. `pattern` is the run's first two pixels as they lie in
// memory: one colour twice, or at 4 bits a pixel the two colours the run takes in turn.
// Plain code, which the compiler turns into the vector stores of each caller's target.
inline __attribute__((always_inline)) void FillPattern(std::uint32_t* out, unsigned count,
                                                       std::uint64_t pattern, std::ptrdiff_t room) {
  if (room >= static_cast<std::ptrdiff_t>((count + kBlock - 1) / kBlock * kBlock)) {
    unsigned done = 0;
    do {
      for (unsigned i = 0; i < kBlock; i += 2) {
        std::memcpy(out + done + i, &pattern, 8);
      }
      done += kBlock;
    } while (done < count);
    return;
  }
  unsigned i = 0;
  for (; i + 2 <= count; i += 2) {
    std::memcpy(out + i, &pattern, 8);
  }
  if (i < count) {
    std::memcpy(out + i, &pattern, 4);
  }
}

// The run-length data from one offset on, read in pieces.
class RleStream {
 public:
  RleStream(const ByteSource& source, std::uint64_t from, std::uint64_t end, std::size_t piece)
      : source_(source),
        start_(from),
        end_(end),
        piece_(piece),
        buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(piece, end - from)) +
                kLongestCode) {}

  // Makes the next n bytes readable at data(); false when the data ends sooner.
  bool have(std::size_t n) { return held_ - at_ >= n || refill(n); }
  const std::uint8_t* data() const { return buffer_.data() + at_; }
  // The bytes readable at data() without reading more.
  std::size_t held() const { return held_ - at_; }
  void skip(std::size_t n) { at_ += n; }
  // The file offset of data().
  std::uint64_t offset() const { return start_ + at_; }
  std::uint64_t end() const { return end_; }

 private:
  bool refill(std::size_t n) {
    const std::size_t kept = held_ - at_;
    std::memmove(buffer_.data(), buffer_.data() + at_, kept);
    start_ += at_;
    at_ = 0;
    held_ = kept;
    const std::uint64_t left = end_ - (start_ + held_);
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::max(piece_, n - kept), left));
    source_.readAt(start_ + held_, std::span(buffer_.data() + held_, want));
    held_ += want;
    return held_ >= n;
  }

  const ByteSource& source_;
  std::uint64_t start_;  // the file offset of buffer_[0]
  std::uint64_t end_;
  std::size_t piece_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::size_t held_ = 0;
};

// Where the next pixel goes, in file order (rows from the bottom).
struct Position {
  int x = 0;
  int y = 0;
};

// Where a thread's share starts: the file offset of a code and the position before it.
struct ShareStart {
  std::uint64_t offset;
  Position position;
};

// The pixels of the picture as the run-length codes reach them.
class Canvas {
 public:
  Canvas(std::uint32_t* pixels, std::size_t stride, int width, int height)
      : pixels_(pixels), stride_(stride), width_(width), height_(height) {}

  std::uint32_t* at(Position p) const {
    return pixels_ + static_cast<std::size_t>(height_ - 1 - p.y) * stride_ + p.x;
  }

  // Skipped pixels, up to `to` in file order, take the colour.
  void fill(Position& from, Position to, std::uint32_t colour) const {
    for (; from.y < to.y; ++from.y, from.x = 0) {
      std::fill(at(from), at(from) + (width_ - from.x), colour);
    }
    if (from.y < height_) {
      std::fill(at(from), at(from) + (to.x - from.x), colour);
    }
    from.x = to.x;
  }

 private:
  std::uint32_t* pixels_;
  std::size_t stride_;
  int width_;
  int height_;
};

// The codes of one share: painted into the canvas, or with no canvas only followed, to find
// where the shares start.
class RleRun {
 public:
  RleRun(const BmpFormat& format, const std::string& name, const Canvas* canvas, VectorLevel level)
      : format_(format),
        name_(name),
        canvas_(canvas),
        level_(level),
        palette4_(format.palette.data()) {
    const auto known = [&](unsigned index) {
      return index < static_cast<unsigned>(format.paletteCount);
    };
    for (unsigned value = 0; value < 256; ++value) {
      if (format.layout == Layout::Rle4) {
        patterns_[value] = palette4_.pair(static_cast<std::uint8_t>(value));
        longest_[value] = !known(value >> 4) ? 0 : known(value & 15) ? 255 : 1;
      } else {
        const std::uint32_t twice[2] = {format.palette[value], format.palette[value]};
        std::memcpy(&patterns_[value], twice, 8);
        longest_[value] = known(value) ? 255 : 0;
      }
    }
  }

  // Follows the codes from `in` and `at` until the end of the picture or the code at
  // `stop`; pixels before pixel `ahead` (in file order) are this run's to write early.
  // Without a canvas, records in `starts` the first code at or after each of
  // `marks` (pixel counts in file order).
  template <bool Four, bool Paint>
  void run(RleStream& in, Position at, std::uint64_t stop, std::uint64_t ahead,
           const std::vector<std::uint64_t>& marks, std::vector<ShareStart>& starts) const;

 private:
  [[noreturn]] void reject(const std::string& reason) const { RejectPicture(name_, reason); }
  [[noreturn]] void rejectIndex(std::uint64_t code, unsigned index) const {
    reject("its run-length data at byte " + Num(code) + " uses colour index " + Num(index) +
           ", past its palette of " + Colours(static_cast<std::uint64_t>(format_.paletteCount)));
  }
  std::uint32_t colour(unsigned index, std::uint64_t code) const {
    if (index >= static_cast<unsigned>(format_.paletteCount)) {
      rejectIndex(code, index);
    }
    return format_.palette[index];
  }
  void checkRun(Position at, unsigned count, std::uint64_t code) const {
    if (at.y >= format_.height) {
      reject("its run-length data at byte " + Num(code) + " lies past the last row");
    }
    if (at.x + static_cast<int>(count) > format_.width) {
      reject("its run-length data at byte " + Num(code) + " runs " + Num(count) +
             " pixels from column " + Num(static_cast<std::uint64_t>(at.x)) +
             ", past the end of its row");
    }
  }
  void paintRuns(RleStream& in, Position& at, std::uint32_t* row, std::uint64_t stop,
                 std::uint64_t ahead) const;
  void paintRunsPlain(RleStream& in, Position& at, std::uint32_t* row, std::uint64_t stop,
                      std::uint64_t ahead) const;
#if defined(TOLVARN_AVX2_KERNELS)
  void paintRunsAvx2(RleStream& in, Position& at, std::uint32_t* row, std::uint64_t stop,
                     std::uint64_t ahead) const;
#endif
  inline __attribute__((always_inline)) void paintRunsInline(RleStream& in, Position& at,
                                                             std::uint32_t* row, std::uint64_t stop,
                                                             std::uint64_t ahead) const;
  template <bool Four>
  void paintRun(std::uint32_t* out, unsigned count, unsigned value, std::uint64_t code,
                std::uint64_t room) const;
  template <bool Four>
  void paintLiteral(std::uint32_t* out, const std::uint8_t* data, unsigned count,
                    std::uint64_t code) const;

  const BmpFormat& format_;
  const std::string& name_;
  const Canvas* canvas_;
  VectorLevel level_;
  Palette4 palette4_;
  // The pattern of a run of every byte value: at 8 bits a pixel the colour twice, at 4 the
  // colours of its two nibbles.
  std::array<std::uint64_t, 256> patterns_{};
  // The longest run of every byte value whose colours are in the palette: 255, or at 4 bits
  // 1 where only the first is, and 0 where the first is not.
  std::array<std::uint8_t, 256> longest_{};
};

void RleRun::paintRuns(RleStream& in, Position& at, std::uint32_t* row, std::uint64_t stop,
                       std::uint64_t ahead) const {
#if defined(TOLVARN_AVX2_KERNELS)
  if (level_ == VectorLevel::Avx2) {
    paintRunsAvx2(in, at, row, stop, ahead);
    return;
  }
#endif
  paintRunsPlain(in, at, row, stop, ahead);
}

void RleRun::paintRunsPlain(RleStream& in, Position& at, std::uint32_t* row, std::uint64_t stop,
                            std::uint64_t ahead) const {
  paintRunsInline(in, at, row, stop, ahead);
}

#if defined(TOLVARN_AVX2_KERNELS)
TOLVARN_TARGET("avx2")
void RleRun::paintRunsAvx2(RleStream& in, Position& at, std::uint32_t* row, std::uint64_t stop,
                           std::uint64_t ahead) const {
  paintRunsInline(in, at, row, stop, ahead);
}
#endif

// The codes of most pictures are mostly runs of a few dozen pixels, and what a run costs
// beyond its stores is its checks: this loop takes runs alone, with the checks they need
// and no more, and leaves every other code, and any run it would have to reject, to Run.
void RleRun::paintRunsInline(RleStream& in, Position& at, std::uint32_t* row, std::uint64_t stop,
                             std::uint64_t ahead) const {
  const std::uint8_t* const first = in.data();
  const std::uint64_t bytes = std::min<std::uint64_t>(in.held(), stop - in.offset());
  // Whole codes only: runs take two bytes each.
  const std::uint8_t* const end = first + static_cast<std::size_t>(bytes & ~std::uint64_t{1});
  const std::uint64_t rowStart = std::uint64_t{1} * at.y * format_.width;
  // Pixels to the row's end, and to where pixels past a run may be written: the row's end
  // and the share's.
  unsigned left = static_cast<unsigned>(format_.width - at.x);
  std::ptrdiff_t room =
      static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(left, ahead - rowStart - at.x));
  const std::uint8_t* p = first;
  std::uint32_t* out = row + at.x;
  for (; p != end; p += 2) {
    const unsigned count = p[0];
    const unsigned value = p[1];
    // One test for an escape code (count 0), a run past the row's end and colours past
    // the palette.
    if (count - 1 >= std::min<unsigned>(left, longest_[value])) {
      break;
    }
    FillPattern(out, count, patterns_[value], room);
    out += count;
    left -= count;
    room -= count;
  }
  in.skip(static_cast<std::size_t>(p - first));
  at.x = format_.width - static_cast<int>(left);
}

template <bool Four>
void RleRun::paintRun(std::uint32_t* out, unsigned count, unsigned value, std::uint64_t code,
                      std::uint64_t room) const {
  colour(Four ? value >> 4 : value, code);
  if (Four && count > 1) {
    colour(value & 15, code);
  }
  FillPattern(out, count, patterns_[value], static_cast<std::ptrdiff_t>(room));
}

template <bool Four>
void RleRun::paintLiteral(std::uint32_t* out, const std::uint8_t* data, unsigned count,
                          std::uint64_t code) const {
  if (Four) {
    palette4_.lookUp(data, out, static_cast<int>(count), level_);
  } else {
    LookUp8(data, out, static_cast<int>(count), format_.palette.data(), level_);
  }
  // Entries past the palette are 0, so one lookup of them clears the alpha of the AND.
  std::uint32_t all = kOpaque;
  for (unsigned i = 0; i < count; ++i) {
    all &= out[i];
  }
  if ((all & kOpaque) == kOpaque) {
    return;
  }
  for (unsigned i = 0; i < count; ++i) {
    const unsigned index = Four ? (data[i / 2] >> ((i & 1) != 0 ? 0 : 4)) & 15 : data[i];
    colour(index, code);
  }
}

template <bool Four, bool Paint>
void RleRun::run(RleStream& in, Position at, std::uint64_t stop, std::uint64_t ahead,
                 const std::vector<std::uint64_t>& marks, std::vector<ShareStart>& starts) const {
  const int w = format_.width;
  const int h = format_.height;
  const std::uint32_t background = format_.palette[0];
  std::size_t nextMark = starts.size();
  // The first pixel of the position's row, kept as the codes move between rows.
  std::uint32_t* row = Paint && at.y < h ? canvas_->at({0, at.y}) : nullptr;
  auto moveTo = [&](Position to) {
    if (Paint) {
      canvas_->fill(at, to, background);
      row = to.y < h ? canvas_->at({0, to.y}) : nullptr;
    }
    at = to;
  };
  for (;;) {
    if (Paint && row != nullptr) {
      paintRuns(in, at, row, stop, ahead);
    }
    const std::uint64_t code = in.offset();
    if (code == stop) {
      return;
    }
    if (!Paint && nextMark < marks.size() &&
        std::uint64_t{1} * at.y * w + at.x >= marks[nextMark]) {
      starts.push_back({code, at});
      ++nextMark;
    }
    if (!in.have(2)) {
      reject("its run-length data ends at byte " + Num(in.end()) +
             " without an end-of-picture marker");
    }
    const unsigned count = in.data()[0];
    const unsigned value = in.data()[1];
    in.skip(2);
    if (count > 0) {
      checkRun(at, count, code);
      if (Paint) {
        // Pixels past the run may be written up to the row's end and the share's.
        const std::uint64_t room = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(w - at.x), ahead - (std::uint64_t{1} * at.y * w + at.x));
        paintRun<Four>(row + at.x, count, value, code, room);
      }
      at.x += static_cast<int>(count);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        if (at.y >= h) {
          reject("its run-length data at byte " + Num(code) + " ends a line past the last row");
        }
        moveTo({0, at.y + 1});
        break;
      case 1:  // end of picture
        moveTo({0, h});
        return;
      case 2: {  // move right and up
        if (!in.have(2)) {
          reject("its run-length data ends at byte " + Num(in.end()) +
                 " without an end-of-picture marker");
        }
        const Position to{at.x + in.data()[0], at.y + in.data()[1]};
        in.skip(2);
        if (to.y >= h || to.x > w) {
          reject("its run-length data at byte " + Num(code) + " moves out of the picture");
        }
        moveTo(to);
        break;
      }
      default: {  // a run of literal pixels, padded to an even number of bytes
        const unsigned bytes = Four ? (value + 1) / 2 : value;
        const unsigned padded = bytes + (bytes & 1);
        if (!in.have(padded)) {
          reject("its run-length data ends at byte " + Num(in.end()) +
                 " inside a run of literal pixels");
        }
        checkRun(at, value, code);
        if (Paint) {
          paintLiteral<Four>(row + at.x, in.data(), value, code);
        }
        in.skip(padded);
        at.x += static_cast<int>(value);
        break;
      }
    }
  }
}

}  // namespace

void RleDecoder::decode(std::uint32_t* pixels, std::size_t stride, unsigned threads,
                        std::size_t pieceBytes, VectorLevel level) const {
  const bool four = format_.layout == Layout::Rle4;
  const std::uint64_t begin = format_.dataOffset;
  const std::uint64_t end = format_.dataOffset + format_.dataSize;
  const Canvas canvas(pixels, stride, format_.width, format_.height);
  const RleRun painter(format_, name_, &canvas, level);
  const RleRun scanner(format_, name_, nullptr, level);
  std::vector<ShareStart> starts;
  const std::vector<std::uint64_t> noMarks;
  const std::uint64_t pixelCount = std::uint64_t{1} * format_.width * format_.height;
  auto paint = [&](RleStream& in, Position at, std::uint64_t stop, std::uint64_t ahead) {
    std::vector<ShareStart> none;
    if (four) {
      painter.run<true, true>(in, at, stop, ahead, noMarks, none);
    } else {
      painter.run<false, true>(in, at, stop, ahead, noMarks, none);
    }
  };
  if (threads <= 1) {
    RleStream in(source_, begin, end, pieceBytes);
    paint(in, {}, kNoStop, pixelCount);
    return;
  }

  // The first pass: where each share of equal pixel count starts.
  std::vector<std::uint64_t> marks;
  for (unsigned share = 1; share < threads; ++share) {
    marks.push_back(pixelCount * share / threads);
  }
  starts.push_back({begin, {}});
  std::exception_ptr fault;
  RleStream scan(source_, begin, end, pieceBytes);
  try {
    if (four) {
      scanner.run<true, false>(scan, {}, kNoStop, pixelCount, marks, starts);
    } else {
      scanner.run<false, false>(scan, {}, kNoStop, pixelCount, marks, starts);
    }
  } catch (...) {
    fault = std::current_exception();
  }

  // The last share meets the first pass's fault too, unless a fault in the pixels of a
  // share comes before it in file order: the lowest share's fault is the first.
  RunShares(starts.size(), [&](std::size_t share) {
    const bool last = share + 1 == starts.size();
    const std::uint64_t stop = last ? kNoStop : starts[share + 1].offset;
    const Position shareEnd = last ? Position{0, format_.height} : starts[share + 1].position;
    RleStream in(source_, starts[share].offset, end, pieceBytes);
    paint(in, starts[share].position, stop,
          std::uint64_t{1} * shareEnd.y * format_.width + shareEnd.x);
  });
  if (fault) {
    std::rethrow_exception(fault);
  }
}

}  // namespace tolvarn::bmp
