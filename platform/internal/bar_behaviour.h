#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/internal/bar_range.h"
#include "platform/internal/fatal_boundary.h"

namespace tolvarn::platform {

// An arrow step of 16 map pixels (four tiles); a page is the bar's length, less two arrow
// steps of overlap, so that a page step on a 1:1 map keeps a strip of the view in sight.
constexpr int kArrowStep = 16;

inline int PageStepFor(int length) { return std::max(kArrowStep, length - 2 * kArrowStep); }

// A step of the bar's user: an arrow, a page area or key, the start or the end.
enum class BarStep { ArrowBack, ArrowForward, PageBack, PageForward, Home, End };

// A scroll bar's range, page and change notification, and how its user's steps move the
// value. The backend shows the bar on its toolkit's control whenever `show` is called.
class BarBehaviour {
 public:
  explicit BarBehaviour(std::function<void()> show) : show_(std::move(show)) {}

  BarRange range;
  int page = kArrowStep;
  std::function<void()> change;

  // Clamps to the range; raises the change notification when the value moves.
  void changeValue(int value) {
    if (range.setValue(value)) {
      show_();
      Notify("change", change);
    }
  }

  void changeMax(std::int16_t max) {
    const bool moved = range.setMax(max);
    show_();
    if (moved) {
      Notify("change", change);
    }
  }

  // The bar is `length` logical pixels long now.
  void resized(int length) {
    page = PageStepFor(length);
    show_();
  }

  // Steps along the native range, so that a reversed bar's thumb moves the way its user
  // points.
  void step(BarStep step) {
    const int native = range.toNative(range.current);
    switch (step) {
      case BarStep::ArrowBack:
        changeValue(range.fromNative(native - kArrowStep));
        break;
      case BarStep::ArrowForward:
        changeValue(range.fromNative(native + kArrowStep));
        break;
      case BarStep::PageBack:
        changeValue(range.fromNative(native - page));
        break;
      case BarStep::PageForward:
        changeValue(range.fromNative(native + page));
        break;
      case BarStep::Home:
        changeValue(range.fromNative(range.nativeLow()));
        break;
      case BarStep::End:
        changeValue(range.fromNative(range.nativeHigh()));
        break;
    }
  }

  // The thumb let go at `native`: the value may be the one held before the drag, so the
  // thumb is shown again either way.
  void dropped(int native) {
    changeValue(range.fromNative(native));
    show_();
  }

 private:
  std::function<void()> show_;
};

}  // namespace tolvarn::platform
