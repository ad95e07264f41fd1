#include "platform/picture_box.h"

#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "bmp/pixel_buffer.h"
#include "platform/form.h"
#include "platform/internal/canvas_growth.h"
#include "platform/internal/canvas_pixel.h"
#include "platform/internal/device_pixels.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/internal/picture_drawing.h"
#include "platform/internal/picture_reach.h"
#include "platform/internal/staged_rows.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/wheel_scroll.h"
#include "platform/scroll_bar.h"

namespace tolvarn::platform {

namespace qt {

namespace {

constexpr int kViewportBorder = 2;

std::int16_t ButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return kLeftButton;
    case Qt::RightButton:
      return kRightButton;
    case Qt::MiddleButton:
      return kMiddleButton;
    default:
      return 0;
  }
}

std::int16_t ButtonsHeld(Qt::MouseButtons buttons) {
  std::int16_t held = 0;
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    if (buttons.testFlag(button)) {
      held = static_cast<std::int16_t>(held | ButtonCode(button));
    }
  }
  return held;
}

std::int16_t KeyState(Qt::KeyboardModifiers modifiers) {
  std::int16_t state = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) {
    state = static_cast<std::int16_t>(state | kShiftKey);
  }
  if (modifiers.testFlag(Qt::ControlModifier)) {
    state = static_cast<std::int16_t>(state | kCtrlKey);
  }
  if (modifiers.testFlag(Qt::AltModifier)) {
    state = static_cast<std::int16_t>(state | kAltKey);
  }
  return state;
}

void FreeCanvas(void* buffer) { delete static_cast<bmp::PixelBuffer*>(buffer); }

// An image on memory of the pictures' kind: a canvas the size of a window faulted in page by
// page costs more than filling it, so it takes huge pages where the system has them. Null
// when the memory cannot be had.
QImage NewCanvas(int width, int height) {
  auto buffer = std::make_unique<bmp::PixelBuffer>(bmp::PixelBuffer::allocate(
      std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)));
  if (buffer->empty()) {
    return {};
  }
  QImage image(reinterpret_cast<uchar*>(buffer->data()), width, height, qsizetype{4} * width,
               QImage::Format_RGB32, &FreeCanvas, buffer.get());
  if (!image.isNull()) {
    // The image owns the buffer from here on and frees it with its last copy.
    buffer.release();
  }
  return image;
}

}  // namespace

// The widget of a picture box. A viewport shows its canvas inside a sunken border; the
// canvas holds device pixels, so a map pixel stays one logical pixel on high-DPI screens.
class PictureBoxWidget : public QFrame {
 public:
  PictureBoxWidget(PictureBox::Kind kind, QWidget* parent) : QFrame(parent) {
    if (kind == PictureBox::Kind::Viewport) {
      setFrameStyle(QFrame::Panel | QFrame::Sunken);
      setLineWidth(kViewportBorder);
      setFocusPolicy(Qt::StrongFocus);
      setMouseTracking(true);
      // The canvas covers the inner area; the frame draws the rest.
      setAttribute(Qt::WA_OpaquePaintEvent);
    } else {
      setFrameStyle(QFrame::NoFrame);
      setFocusPolicy(Qt::NoFocus);
      hide();
    }
  }

  Picture picture;
  MouseHandler mouseMove;
  MouseHandler mouseDown;
  qt::WheelScroll wheel;

  int innerWidth() const { return std::max(0, width() - 2 * frameWidth()); }
  int innerHeight() const { return std::max(0, height() - 2 * frameWidth()); }

  void paint(const Picture& picture, float x, float y) {
    ensureCanvas();
    placed_ = placement();
    const int visibleWidth = innerWidth();
    const int visibleHeight = innerHeight();
    if (!PictureCanShow(visibleWidth, visibleHeight, x, y)) {
      return;
    }
    // The picture's rows inside the clip, and one more each side for a position between
    // pixels: only these need be decoded now.
    const int top = static_cast<int>(std::floor(-y)) - 1;
    const int bottom = static_cast<int>(std::ceil(-y + static_cast<float>(visibleHeight))) + 1;
    const QImage* image = qt::RowsOf(picture, top, bottom);
    if (image == nullptr) {
      return;
    }
    const auto& [columns, rows] = placed_;
    const int drawWidth =
        FirstDeviceOf(columns.scale, columns.origin + visibleWidth) - columns.firstDevice;
    const int drawHeight =
        FirstDeviceOf(rows.scale, rows.origin + visibleHeight) - rows.firstDevice;
    DrawPicture({reinterpret_cast<const std::uint32_t*>(image->constBits()),
                 image->bytesPerLine() / 4, image->width(), image->height()},
                {reinterpret_cast<std::uint32_t*>(canvas_.bits()), canvas_.bytesPerLine() / 4,
                 canvas_.width(), canvas_.height()},
                drawWidth, drawHeight, x, y, columns, rows);
    update();
  }

  std::uint32_t canvasPixel(int x, int y) const {
    CheckCanvasPixel(x, y, innerWidth(), innerHeight());
    // The first device pixel that shows the inner pixel.
    const std::int64_t deviceX = FirstDeviceShowing(placed_.columns, x, 0.0f);
    const std::int64_t deviceY = FirstDeviceShowing(placed_.rows, y, 0.0f);
    if (canvas_.isNull() || deviceX >= canvas_.width() || deviceY >= canvas_.height()) {
      return background().rgb() & 0xFFFFFFu;
    }
    return canvas_.pixel(static_cast<int>(deviceX), static_cast<int>(deviceY)) & 0xFFFFFFu;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect inner = contentsRect();
    painter.setClipRect(inner & event->rect());
    const QSizeF covered = canvas_.isNull() ? QSizeF() : canvas_.deviceIndependentSize();
    if (covered.width() < inner.width() || covered.height() < inner.height()) {
      painter.fillRect(inner, background());
    }
    if (!canvas_.isNull()) {
      // The canvas's first device pixel goes to the window's first one whose top-left corner
      // lies in the inner area; a box moved by a fraction of a device pixel since it was
      // drawn shows the drawing there until it is drawn again.
      const Place place = placement();
      const QPoint inWindow = mapTo(window(), QPoint(0, 0));
      const double ratio = place.columns.scale;
      painter.drawImage(QPointF(place.columns.firstDevice / ratio - inWindow.x(),
                                place.rows.firstDevice / ratio - inWindow.y()),
                        canvas_);
    }
    // Rows of a picture that no view needed yet are decoded once this frame is out, before
    // anything else can show them.
    if (!restPosted_ && RowsWait()) {
      restPosted_ = true;
      QTimer::singleShot(0, this, [this] {
        restPosted_ = false;
        Notify(kDecodeRestNotification, std::function<void()>(&DecodeWaitingRows));
      });
    }
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const QPointF at = inner(*event);
    // Over the border the pointer is not over the drawing area, unless a press in it
    // holds the pointer.
    if (event->buttons() == Qt::NoButton && !isInside(at)) {
      return;
    }
    Notify(kMouseMoveNotification, mouseMove, ButtonsHeld(event->buttons()),
           KeyState(event->modifiers()), static_cast<float>(at.x()), static_cast<float>(at.y()));
  }

  void mousePressEvent(QMouseEvent* event) override {
    const QPointF at = inner(*event);
    const std::int16_t code = ButtonCode(event->button());
    if (code == 0 || !isInside(at)) {
      return;
    }
    Notify(kMousePressNotification, mouseDown, code, KeyState(event->modifiers()),
           static_cast<float>(at.x()), static_cast<float>(at.y()));
  }

  void wheelEvent(QWheelEvent* event) override {
    if (!wheel.hasBars()) {
      QFrame::wheelEvent(event);
      return;
    }
    wheel.turn(*event);
    event->accept();
  }

 private:
  // Where the canvas lies on the window's device pixels.
  struct Place {
    DeviceAxis columns;
    DeviceAxis rows;
  };

  Place placement() const {
    const double ratio = devicePixelRatioF();
    const QPoint origin = mapTo(window(), contentsRect().topLeft());
    return {{ratio, FirstDeviceOf(ratio, origin.x()), origin.x()},
            {ratio, FirstDeviceOf(ratio, origin.y()), origin.y()}};
  }

  // The pointer in inner pixels. The toolkit rounds an event's position in the widget to
  // whole logical pixels, which on a fractional scale names the pixel after the one under
  // the pointer in some device pixels; its position in the window is as the window system
  // reported it, the top-left corner of the device pixel under the pointer.
  QPointF inner(const QMouseEvent& event) const {
    return event.scenePosition() - QPointF(mapTo(window(), contentsRect().topLeft()));
  }

  bool isInside(QPointF at) const {
    return at.x() >= 0 && at.y() >= 0 && at.x() < innerWidth() && at.y() < innerHeight();
  }

  QColor background() const { return palette().color(QPalette::Window); }

  // The canvas covers at least the inner area at the screen's pixel ratio; what it gains
  // takes the background colour, and what it showed stays.
  void ensureCanvas() {
    const double ratio = devicePixelRatioF();
    const int needWidth = static_cast<int>(std::ceil(innerWidth() * ratio));
    const int needHeight = static_cast<int>(std::ceil(innerHeight() * ratio));
    if (!canvas_.isNull() && canvas_.devicePixelRatio() == ratio && canvas_.width() >= needWidth &&
        canvas_.height() >= needHeight) {
      return;
    }
    // What the canvas held, in device pixels at the ratio now.
    CanvasSize had;
    if (!canvas_.isNull()) {
      const QSizeF old = canvas_.deviceIndependentSize() * ratio;
      had = {static_cast<int>(std::ceil(old.width())), static_cast<int>(std::ceil(old.height()))};
    }
    const CanvasSize size = GrownCanvas(had, {needWidth, needHeight});
    QImage grown = NewCanvas(size.width, size.height);
    if (grown.isNull()) {
      throw NoRoomForCanvas(size);
    }
    grown.setDevicePixelRatio(ratio);
    grown.fill(background());
    if (!canvas_.isNull()) {
      QPainter painter(&grown);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(QPointF(0, 0), canvas_);
    }
    canvas_ = std::move(grown);
  }

  QImage canvas_;
  bool restPosted_ = false;
  Place placed_;
};

}  // namespace qt

struct PictureBox::Impl {
  qt::PictureBoxWidget* box;
};

PictureBox::PictureBox(Form& form, Kind kind)
    : Control(
          std::make_unique<Native>(Native{new qt::PictureBoxWidget(kind, qt::ClientAreaOf(form))})),
      impl_(std::make_unique<Impl>(Impl{static_cast<qt::PictureBoxWidget*>(qt::WidgetOf(*this))})) {
}

PictureBox::~PictureBox() = default;

int PictureBox::innerWidth() const { return impl_->box->innerWidth(); }
int PictureBox::innerHeight() const { return impl_->box->innerHeight(); }

void PictureBox::setPicture(Picture picture) { impl_->box->picture = std::move(picture); }

const Picture& PictureBox::picture() const { return impl_->box->picture; }

void PictureBox::paintPicture(const Picture& picture, float x, float y) {
  impl_->box->paint(picture, x, y);
}

std::uint32_t PictureBox::canvasPixel(int x, int y) const { return impl_->box->canvasPixel(x, y); }

void PictureBox::onMouseMove(MouseHandler handler) { impl_->box->mouseMove = std::move(handler); }

void PictureBox::onMouseDown(MouseHandler handler) { impl_->box->mouseDown = std::move(handler); }

void PictureBox::scrollWithWheel(ScrollBar& horizontal, ScrollBar& vertical) {
  impl_->box->wheel.setBars(qobject_cast<QAbstractSlider*>(qt::WidgetOf(horizontal)),
                            qobject_cast<QAbstractSlider*>(qt::WidgetOf(vertical)));
}

}  // namespace tolvarn::platform
