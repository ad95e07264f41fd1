#include "platform/scroll_bar.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/form.h"
#include "platform/internal/bar_behaviour.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_access.h"

namespace tolvarn::platform {

namespace web {

// The bar's own 16-bit range and value (see BarRange) over the page's bar, which shows
// them and reports its user's steps.
struct Bar {
  Bar(int element, Orientation orientation) : element(element), orientation(orientation) {}
  Bar(const Bar&) = delete;
  Bar& operator=(const Bar&) = delete;

  int element;
  Orientation orientation;
  BarBehaviour behaviour{[this] { show(); }};

  void resized(const Control::Native& native) {
    behaviour.resized(orientation == Orientation::Horizontal ? native.width : native.height);
  }

  // The page shows the bar's values and a thumb a page long on a track over the native
  // range, so that a reversed bar's thumb stands at the left or top at the minimum.
  void show() const {
    const BarRange& range = behaviour.range;
    const int low = range.nativeLow();
    const int high = range.nativeHigh();
    const int span = high - low;
    const double fraction =
        span == 0 ? 0.0 : static_cast<double>(range.toNative(range.current) - low) / span;
    const double share = static_cast<double>(behaviour.page) / (span + behaviour.page);
    tolvarn_page_show_bar(element, std::min(range.minimum, range.maximum),
                          std::max(range.minimum, range.maximum), range.current, fraction, share);
  }

  // What the page reports of its bar: arrows, page areas and keys, numbered as BarStep.
  void stepped(int step) {
    if (step >= static_cast<int>(BarStep::ArrowBack) && step <= static_cast<int>(BarStep::End)) {
      behaviour.step(static_cast<BarStep>(step));
    }
  }

  // The thumb let go `fraction` of the way along the free track.
  void dropped(double fraction) {
    const BarRange& range = behaviour.range;
    const int low = range.nativeLow();
    const int high = range.nativeHigh();
    const double at = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
    behaviour.dropped(low + static_cast<int>(std::lround(at * (high - low))));
  }
};

void StepArrow(ScrollBar& bar, bool forward) {
  bar.native().bar->behaviour.step(forward ? BarStep::ArrowForward : BarStep::ArrowBack);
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

BarBehaviour& ScrollBar::behaviour() const { return impl_->bar.behaviour; }

}  // namespace tolvarn::platform

extern "C" EMSCRIPTEN_KEEPALIVE void tolvarn_web_bar_step(std::uintptr_t bar, int step) {
  reinterpret_cast<tolvarn::platform::web::Bar*>(bar)->stepped(step);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tolvarn_web_bar_drag_end(std::uintptr_t bar, double fraction) {
  reinterpret_cast<tolvarn::platform::web::Bar*>(bar)->dropped(fraction);
}
