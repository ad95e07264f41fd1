#include "platform/scroll_bar.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/form.h"
#include "platform/internal/bar_range.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_access.h"

namespace tolvarn::platform {

namespace {

// An arrow step of 16 map pixels (four tiles); a page is the bar's length, less two arrow
// steps of overlap, so that a page step on a 1:1 map keeps a strip of the view in sight.
constexpr int kArrowStep = 16;

// What the page reports of its bar: arrows, page areas and keys.
enum Step { kArrowBack, kArrowForward, kPageBack, kPageForward, kHome, kEnd };

}  // namespace

namespace web {

// The bar's own 16-bit range and value (see BarRange) over the page's bar, which shows
// them and reports its user's steps.
struct Bar {
  Bar(int element, Orientation orientation) : element(element), orientation(orientation) {}

  int element;
  Orientation orientation;
  BarRange range;
  int page = kArrowStep;
  std::function<void()> change;

  void changeValue(int value) {
    if (range.setValue(value)) {
      show();
      Notify("change", change);
    }
  }

  void changeMax(std::int16_t max) {
    const bool moved = range.setMax(max);
    show();
    if (moved) {
      Notify("change", change);
    }
  }

  void resized(const Control::Native& native) {
    const int length = orientation == Orientation::Horizontal ? native.width : native.height;
    page = std::max(kArrowStep, length - 2 * kArrowStep);
    show();
  }

  // The page shows the bar's values and a thumb a page long on a track over the native
  // range, so that a reversed bar's thumb stands at the left or top at the minimum.
  void show() const {
    const int low = range.nativeLow();
    const int high = range.nativeHigh();
    const int span = high - low;
    const double fraction =
        span == 0 ? 0.0 : static_cast<double>(range.toNative(range.current) - low) / span;
    const double share = static_cast<double>(page) / (span + page);
    tolvarn_page_show_bar(element, std::min(range.minimum, range.maximum),
                          std::max(range.minimum, range.maximum), range.current, fraction, share);
  }

  void stepped(int step) {
    const int native = range.toNative(range.current);
    switch (step) {
      case kArrowBack:
        changeValue(range.fromNative(native - kArrowStep));
        break;
      case kArrowForward:
        changeValue(range.fromNative(native + kArrowStep));
        break;
      case kPageBack:
        changeValue(range.fromNative(native - page));
        break;
      case kPageForward:
        changeValue(range.fromNative(native + page));
        break;
      case kHome:
        changeValue(range.fromNative(range.nativeLow()));
        break;
      case kEnd:
        changeValue(range.fromNative(range.nativeHigh()));
        break;
      default:
        break;
    }
  }

  // The thumb let go `fraction` of the way along the free track.
  void dropped(double fraction) {
    const int low = range.nativeLow();
    const int high = range.nativeHigh();
    const double at = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
    changeValue(range.fromNative(low + static_cast<int>(std::lround(at * (high - low)))));
    // The value may be the one held before the drag: the thumb goes back to it.
    show();
  }
};

void StepArrow(ScrollBar& bar, bool forward) {
  bar.native().bar->stepped(forward ? kArrowForward : kArrowBack);
}

}  // namespace web

struct ScrollBar::Impl {
  web::Bar bar;
};

ScrollBar::ScrollBar(Form& /*form*/, Orientation orientation)
    : Control(std::make_unique<Native>(0)), impl_(new Impl{{0, orientation}}) {
  web::Bar& bar = impl_->bar;
  native().element = tolvarn_page_create_bar(orientation == Orientation::Vertical ? 1 : 0,
                                             reinterpret_cast<std::uintptr_t>(&bar));
  native().bar = &bar;
  bar.element = native().element;
  native().resized = [this] { impl_->bar.resized(native()); };
  bar.show();
}

ScrollBar::~ScrollBar() = default;

std::int16_t ScrollBar::min() const { return impl_->bar.range.minimum; }
std::int16_t ScrollBar::max() const { return impl_->bar.range.maximum; }
std::int16_t ScrollBar::value() const { return impl_->bar.range.current; }

void ScrollBar::setMax(std::int16_t max) { impl_->bar.changeMax(max); }

void ScrollBar::setValue(std::int16_t value) { impl_->bar.changeValue(value); }

void ScrollBar::onChange(std::function<void()> handler) { impl_->bar.change = std::move(handler); }

}  // namespace tolvarn::platform

extern "C" EMSCRIPTEN_KEEPALIVE void tolvarn_web_bar_step(std::uintptr_t bar, int step) {
  reinterpret_cast<tolvarn::platform::web::Bar*>(bar)->stepped(step);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tolvarn_web_bar_drag_end(std::uintptr_t bar, double fraction) {
  reinterpret_cast<tolvarn::platform::web::Bar*>(bar)->dropped(fraction);
}
