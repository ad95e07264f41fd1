#include "platform/picture_box.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "platform/form.h"
#include "platform/internal/canvas_growth.h"
#include "platform/internal/canvas_pixel.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/internal/picture_pixels.h"
#include "platform/internal/picture_reach.h"
#include "platform/internal/staged_rows.h"
#include "platform/internal/wheel_notches.h"
#include "platform/scroll_bar.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_access.h"

namespace tolvarn::platform {

namespace {

// The viewport's sunken edge, in CSS pixels.
constexpr int kBorder = 2;
// The colour of the canvas where nothing has been drawn: the page's window background.
constexpr std::uint32_t kBackground = 0xF0F0F0u;

// 0xFFRRGGBB as the bytes R, G, B, A of a canvas pixel, read as one little-endian word.
constexpr std::uint32_t ToCanvas(std::uint32_t argb) {
  return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

// The viewport's persistent drawing, one canvas pixel to a CSS pixel; the page shows it and
// the browser scales it to device pixels without smoothing.
class Canvas {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t* row(int y) {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  const std::uint32_t* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  const std::uint8_t* bytes() const {
    return reinterpret_cast<const std::uint8_t*>(pixels_.data());
  }

  // Grows to at least the given size; the new part takes the background colour and the
  // drawing so far stays where it was. True when it grew.
  bool cover(int needWidth, int needHeight) {
    if (needWidth <= width_ && needHeight <= height_) {
      return false;
    }
    const auto [width, height] = GrownCanvas({width_, height_}, {needWidth, needHeight});
    std::vector<std::uint32_t> grown;
    try {
      grown.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                   ToCanvas(kBackground));
    } catch (const std::bad_alloc&) {
      throw NoRoomForCanvas({width, height});
    }
    for (int y = 0; y < height_; ++y) {
      std::copy(row(y), row(y) + width_,
                grown.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    }
    pixels_ = std::move(grown);
    width_ = width;
    height_ = height;
    return true;
  }

 private:
  std::vector<std::uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
};

std::int16_t Held(int buttons) { return static_cast<std::int16_t>(buttons & 7); }

}  // namespace

namespace web {

// A picture box's state over its element: the viewport's canvas, the handlers of its pointer
// events and the bars its wheel steps.
struct Box {
  using Kind = PictureBox::Kind;
  Box(Kind kind, int element) : kind(kind), element(element) {}

  Kind kind;
  int element;
  Picture picture;
  MouseHandler mouseMove;
  MouseHandler mouseDown;
  Canvas canvas;
  ScrollBar* wheelBars[2] = {nullptr, nullptr};  // horizontal, vertical
  WheelNotches wheelNotches[2];

  int inner(int outer) const {
    return kind == Kind::Viewport ? std::max(0, outer - 2 * kBorder) : outer;
  }

  void show(int x, int y, int width, int height) const {
    tolvarn_page_put_pixels(element, canvas.bytes(), canvas.width(), canvas.height(), x, y, width,
                            height);
  }

  void resized(const Control::Native& native) {
    if (kind == Kind::Viewport && canvas.cover(inner(native.width), inner(native.height))) {
      show(0, 0, canvas.width(), canvas.height());
    }
  }

  void paint(const Picture::Native& from, float x, float y, int innerWidth, int innerHeight) {
    if (canvas.cover(innerWidth, innerHeight)) {
      show(0, 0, canvas.width(), canvas.height());
    }
    if (!PictureCanShow(innerWidth, innerHeight, x, y)) {
      return;
    }
    const double left = std::round(x);
    const double top = std::round(y);
    const double right = innerWidth;
    const double bottom = innerHeight;
    const int x0 = static_cast<int>(std::clamp(left, 0.0, right));
    const int y0 = static_cast<int>(std::clamp(top, 0.0, bottom));
    const int x1 = static_cast<int>(std::clamp(left + from.width, 0.0, right));
    const int y1 = static_cast<int>(std::clamp(top + from.height, 0.0, bottom));
    if (x0 >= x1 || y0 >= y1) {
      return;
    }
    from.rest.need(static_cast<int>(y0 - top), static_cast<int>(y1 - top));
    const int firstColumn = static_cast<int>(x0 - left);
    for (int row = y0; row < y1; ++row) {
      const std::uint32_t* source = from.row(static_cast<int>(row - top)) + firstColumn;
      std::uint32_t* target = canvas.row(row) + x0;
      for (int column = 0; column < x1 - x0; ++column) {
        target[column] = ToCanvas(source[column]);
      }
    }
    show(x0, y0, x1 - x0, y1 - y0);
    // Rows that no view needed yet are decoded once this frame is out, before anything
    // else can show them.
    DecodeRestAfterFrame();
  }

  // Turns of the wheel into arrow steps of one bar, exactly as clicks on its arrows: three
  // a notch. Turns of less than a notch add up; a turn back starts afresh.
  void turn(int axis, int delta) {
    if (wheelBars[axis] == nullptr || delta == 0) {
      return;
    }
    const int notches = wheelNotches[axis].turn(delta);
    for (int i = 0; i < kArrowStepsPerNotch * std::abs(notches); ++i) {
      StepArrow(*wheelBars[axis], notches > 0);
    }
  }
};

// A timeout set in the frame's animation callback runs after that frame.
void DecodeRestAfterFrame() {
  static bool due = false;
  if (due || !PageShown() || !RowsWait()) {
    return;
  }
  due = true;
  emscripten_request_animation_frame(
      [](double /*time*/, void* /*data*/) -> EM_BOOL {
        emscripten_set_timeout(
            [](void* /*data*/) {
              due = false;
              Notify(kDecodeRestNotification, std::function<void()>(&DecodeWaitingRows));
            },
            0, nullptr);
        return EM_FALSE;
      },
      nullptr);
}

}  // namespace web

struct PictureBox::Impl {
  web::Box box;
};

PictureBox::PictureBox(Form& /*form*/, Kind kind)
    : Control(
          std::make_unique<Native>(tolvarn_page_create_control(kind == Kind::Viewport ? 1 : 2))),
      impl_(new Impl{{kind, native().element}}) {
  native().resized = [this] { impl_->box.resized(native()); };
  if (kind == Kind::Viewport) {
    tolvarn_page_listen_to_viewport(native().element,
                                    reinterpret_cast<std::uintptr_t>(&impl_->box));
  }
}

PictureBox::~PictureBox() = default;

int PictureBox::innerWidth() const { return impl_->box.inner(native().width); }
int PictureBox::innerHeight() const { return impl_->box.inner(native().height); }

void PictureBox::setPicture(Picture picture) { impl_->box.picture = std::move(picture); }

const Picture& PictureBox::picture() const { return impl_->box.picture; }

void PictureBox::paintPicture(const Picture& picture, float x, float y) {
  if (impl_->box.kind != Kind::Viewport || picture.isNull()) {
    return;
  }
  impl_->box.paint(*picture.native(), x, y, innerWidth(), innerHeight());
}

std::uint32_t PictureBox::canvasPixel(int x, int y) const {
  CheckCanvasPixel(x, y, innerWidth(), innerHeight());
  if (x >= impl_->box.canvas.width() || y >= impl_->box.canvas.height()) {
    return kBackground;
  }
  return ToCanvas(impl_->box.canvas.row(y)[x]) & 0xFFFFFFu;
}

void PictureBox::onMouseMove(MouseHandler handler) { impl_->box.mouseMove = std::move(handler); }

void PictureBox::onMouseDown(MouseHandler handler) { impl_->box.mouseDown = std::move(handler); }

void PictureBox::scrollWithWheel(ScrollBar& horizontal, ScrollBar& vertical) {
  impl_->box.wheelBars[0] = &horizontal;
  impl_->box.wheelBars[1] = &vertical;
}

}  // namespace tolvarn::platform

// kind 0 a move with the buttons held, 1 a press of one button.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvarn_web_mouse(std::uintptr_t box, int kind, int button,
                                                       int shift, float x, float y) {
  auto* impl = reinterpret_cast<tolvarn::platform::web::Box*>(box);
  const auto buttons = tolvarn::platform::Held(button);
  const auto keys = static_cast<std::int16_t>(shift & 7);
  if (kind == 0) {
    tolvarn::platform::Notify(tolvarn::platform::kMouseMoveNotification, impl->mouseMove, buttons,
                              keys, x, y);
  } else {
    tolvarn::platform::Notify(tolvarn::platform::kMousePressNotification, impl->mouseDown, buttons,
                              keys, x, y);
  }
}

// The wheel in units of 120 a notch, toward the bottom or right when positive; with Shift
// held, the vertical turn steps the horizontal bar.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvarn_web_wheel(std::uintptr_t box, int deltaX, int deltaY,
                                                       int shift) {
  auto* impl = reinterpret_cast<tolvarn::platform::web::Box*>(box);
  if (shift != 0) {
    impl->turn(0, deltaY != 0 ? deltaY : deltaX);
    return;
  }
  impl->turn(0, deltaX);
  impl->turn(1, deltaY);
}
