// The contract tests' driver for the Qt backend: events as the window system delivers them
// to the widgets, under the offscreen platform.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>
#include <cmath>
#include <memory>

#include "platform/qt/qt_access.h"
#include "tests/platform_any/driver.h"
#include "tests/platform_qt/widget_input.h"

namespace tolvarn::testing {

namespace qt = platform::qt;

namespace {

// The cast is unchecked, so it relies on the backend's widget for a scroll bar being a QScrollBar.
QScrollBar* BarOf(const platform::ScrollBar& bar) {
  return static_cast<QScrollBar*>(qt::WidgetOf(bar));
}

bool Horizontal(const QScrollBar* bar) { return bar->orientation() == Qt::Horizontal; }

// Both ends are inclusive, since QRect::right() is left + width - 1: a part at x 16, 20 pixels
// wide, gives {16, 35}.
Span Along(const QScrollBar* bar, const QRect& rect) {
  return Horizontal(bar) ? Span{rect.left(), rect.right()} : Span{rect.top(), rect.bottom()};
}

QPoint AtAlong(const QScrollBar* bar, int along) {
  return Horizontal(bar) ? QPoint(along, bar->height() / 2) : QPoint(bar->width() / 2, along);
}

Qt::MouseButtons ButtonsOf(std::int16_t held) {
  Qt::MouseButtons buttons;
  buttons.setFlag(Qt::LeftButton, (held & platform::kLeftButton) != 0);
  buttons.setFlag(Qt::RightButton, (held & platform::kRightButton) != 0);
  buttons.setFlag(Qt::MiddleButton, (held & platform::kMiddleButton) != 0);
  return buttons;
}

Qt::KeyboardModifiers ModifiersOf(std::int16_t keys) {
  Qt::KeyboardModifiers modifiers;
  modifiers.setFlag(Qt::ShiftModifier, (keys & platform::kShiftKey) != 0);
  modifiers.setFlag(Qt::ControlModifier, (keys & platform::kCtrlKey) != 0);
  modifiers.setFlag(Qt::AltModifier, (keys & platform::kAltKey) != 0);
  return modifiers;
}

// Held between Cover and Uncover. A second Cover replaces the first window.
std::unique_ptr<QWidget> cover;

// Waits until the window system has done what was asked; a failure of the test if it does
// not within five seconds.
template <typename Done>
void Await(Done done, const char* what) {
  // qWaitFor runs the event loop while it polls, so the awaited change can arrive. ADD_FAILURE
  // does not end the test: after a timeout the caller carries on.
  if (!QTest::qWaitFor(done, 5000)) {
    ADD_FAILURE() << "the window system did not " << what << " within five seconds";
  }
}

}  // namespace

// Handles what is already pending and returns. Changes that the window system makes in its own
// time need Await first.
void Pump() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void ShowAndActivate(platform::Form& form) {
  form.show();
  // Keyboard focus depends on an active window: HasFocus reads the application's focus widget, and
  // PressTab falls back on the active window.
  QApplication::setActiveWindow(qt::WindowOf(form));
  Await([&] { return QApplication::activeWindow() == qt::WindowOf(form); }, "activate the window");
  Pump();
}

bool IsShown(const platform::Form& form) { return qt::WindowOf(form)->isVisible(); }

// isVisible is false for a control inside a hidden parent, even if the control itself was not
// hidden.
bool IsShown(const platform::Control& control) { return qt::WidgetOf(control)->isVisible(); }

void ResizeClient(const platform::Form& form, int width, int height) {
  QWidget* window = qt::WindowOf(form);
  QWidget* client = qt::ClientAreaOf(form);
  // A minimum size would otherwise stop the window short of a small client area, and the wait
  // below would fail.
  window->setMinimumSize(0, 0);
  // The difference between window and client area is kept: with a client area of 300x200 in a
  // window of 300x222, asking for 400x300 resizes the window to 400x322.
  window->resize(QSize(width, height) + window->size() - client->size());
  Await([&] { return client->size() == QSize(width, height); }, "resize the window");
  Pump();
}

// Unlike ResizeClient, this leaves the window's minimum size in force, so the window may shrink by
// less than asked.
void ResizeOuterBy(const platform::Form& form, int dx, int dy) {
  QWidget* window = qt::WindowOf(form);
  window->resize(window->size() + QSize(dx, dy));
  Pump();
}

int ClientWidth(const platform::Form& form) { return qt::ClientAreaOf(form)->width(); }

int ClientHeight(const platform::Form& form) { return qt::ClientAreaOf(form)->height(); }

void Minimise(const platform::Form& form) {
  qt::WindowOf(form)->showMinimized();
  Await([&] { return qt::WindowOf(form)->isMinimized(); }, "minimise the window");
  Pump();
}

void Maximise(const platform::Form& form) {
  QWidget* window = qt::WindowOf(form);
  // The state flag alone does not show that the layout has followed, so the wait also needs a new
  // client size. A window already maximised would therefore time out and fail.
  const QSize before = qt::ClientAreaOf(form)->size();
  window->showMaximized();
  Await([&] { return window->isMaximized() && qt::ClientAreaOf(form)->size() != before; },
        "maximise the window");
  Pump();
}

void Restore(const platform::Form& form) {
  // showNormal clears both states, so a window minimised while maximised comes back at its normal
  // size.
  qt::WindowOf(form)->showNormal();
  Await([&] { return !qt::WindowOf(form)->isMinimized() && !qt::WindowOf(form)->isMaximized(); },
        "restore the window");
  Pump();
}

bool IsMaximised(const platform::Form& form) { return qt::WindowOf(form)->isMaximized(); }

void Cover(const platform::Form& form) {
  // Having no frame, the window's own geometry can match the form's outer rectangle, title bar
  // included.
  cover = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  cover->setGeometry(qt::WindowOf(form)->frameGeometry());
  cover->show();
  Await([&] { return cover->windowHandle()->isExposed(); }, "show the covering window");
  Pump();
}

void Uncover() {
  cover.reset();
  Pump();
}

PixelRect PlaceOf(const platform::Control& control) {
  const QRect place = qt::WidgetOf(control)->geometry();
  return {place.x(), place.y(), place.width(), place.height()};
}

void PressKey(const platform::Control& control, Key key) {
  // Indexed by Key's value, so the order here must follow the enum's.
  static constexpr Qt::Key kKeys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                                      Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
  // The key goes straight to the control's widget, whether or not it has the focus.
  QTest::keyClick(qt::WidgetOf(control), kKeys[static_cast<int>(key)]);
  Pump();
}

void PressTab(bool backwards) {
  // With nothing focused the key goes to the active window, so the form must have been activated
  // before.
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) {
    focus = QApplication::activeWindow();
  }
  QTest::keyClick(focus, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
  Pump();
}

bool HasFocus(const platform::Control& control) {
  return QApplication::focusWidget() == qt::WidgetOf(control);
}

void ClickBar(const platform::ScrollBar& bar, ScrollPart part) {
  // Indexed by ScrollPart's value: back arrow, page back, page forward, forward arrow. A page part
  // has no length to hit while the thumb stands at that end.
  static constexpr QStyle::SubControl kParts[] = {
      QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage,
      QStyle::SC_ScrollBarAddLine};
  QScrollBar* widget = BarOf(bar);
  QTest::mouseClick(widget, Qt::LeftButton, {},
                    BarPart(widget, kParts[static_cast<int>(part)]).center());
  Pump();
}

Span ThumbOf(const platform::ScrollBar& bar) {
  return Along(BarOf(bar), BarPart(BarOf(bar), QStyle::SC_ScrollBarSlider));
}

Span GrooveOf(const platform::ScrollBar& bar) {
  return Along(BarOf(bar), BarPart(BarOf(bar), QStyle::SC_ScrollBarGroove));
}

void DragThumb(const platform::ScrollBar& bar, int pixels) {
  QScrollBar* widget = BarOf(bar);
  const Span thumb = ThumbOf(bar);
  // Taken before the press, because the thumb moves during the drag.
  const int start = (thumb.first + thumb.last) / 2;
  QTest::mousePress(widget, Qt::LeftButton, {}, AtAlong(widget, start));
  for (int step = 1; step <= 10; ++step) {
    // Multiplying before dividing makes the last step land exactly: 25 pixels give 2, 5, 7 and so
    // on up to 25, where 25 / 10 * step would stop at 20.
    QTest::mouseMove(widget, AtAlong(widget, start + pixels * step / 10));
  }
  QTest::mouseRelease(widget, Qt::LeftButton, {}, AtAlong(widget, start + pixels));
  Pump();
}

void ClickMenuItem(const platform::Form& form, const platform::MenuItemArray& items,
                   std::int16_t index) {
  QAction* item = qt::ActionOf(items, index);
  // Relies on the item being a child object of its popup, whose menuAction is the title in the
  // menu bar.
  auto* menu = qobject_cast<QMenu*>(item->parent());
  QMenuBar* bar = qt::WindowOf(form)->menuBar();
  // A menu of a window not shown yet is chosen as a keyboard shortcut would choose it.
  if (!bar->isVisible()) {
    // trigger toggles a checkable item as a click would, and does nothing for a disabled one.
    item->trigger();
    Pump();
    return;
  }
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  Await([&] { return menu->isVisible(); }, "open the menu");
  // The item's rectangle is in the popup's own coordinates, so the click goes to the popup, once
  // it is open.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  Await([&] { return !menu->isVisible(); }, "close the menu");
  Pump();
}

bool ShowsCheckMark(const platform::MenuItemArray& items, std::int16_t index) {
  QAction* item = qt::ActionOf(items, index);
  return item->isCheckable() && item->isChecked();
}

void SendPointer(const platform::PictureBox& box, const PointerInput& input) {
  static constexpr QEvent::Type kTypes[] = {QEvent::MouseMove, QEvent::MouseButtonPress,
                                            QEvent::MouseButtonRelease};
  QWidget* widget = qt::WidgetOf(box);
  // Input positions count from inside the frame: with a border of 2 pixels, (10, 5.5) becomes (12,
  // 7.5) in the widget.
  const QPointF at = QPointF(widget->contentsRect().topLeft()) + QPointF(input.x, input.y);
  // Qt names no button for a move. For a press or release the cast needs input.button to hold
  // exactly one button.
  const Qt::MouseButton button = input.what == Pointer::Move
                                     ? Qt::NoButton
                                     : static_cast<Qt::MouseButton>(int(ButtonsOf(input.button)));
  // The held buttons pass through as given. By Qt's convention they include the button on its
  // press and leave it out on its release.
  SendMouse(widget, kTypes[static_cast<int>(input.what)], at, button, ButtonsOf(input.held),
            ModifiersOf(input.keys));
  Pump();
}

void TurnWheel(const platform::PictureBox& box, int down, int right, bool shift) {
  QWidget* widget = qt::WidgetOf(box);
  const QPointF at = QPointF(widget->contentsRect().topLeft()) + QPointF(10, 10);
  // Qt's angle delta is positive for up and left, hence the signs: down = 120, one notch, becomes
  // a vertical delta of -120. The pixel delta stays null, leaving the angle as the sole measure of
  // the turn.
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(-right, -down), Qt::NoButton,
                    shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent returns after the event is handled, so the event can live on the stack.
  QApplication::sendEvent(widget, &wheel);
  Pump();
}

struct BoxWatcher::Native {
  QTimer timer;
};

BoxWatcher::BoxWatcher() : native_(std::make_unique<Native>()) {
  // A modal box blocks its caller in a nested event loop. The timer still fires there, which lets
  // the watcher close the box while the test's own call waits.
  native_->timer.setInterval(10);
  QObject::connect(&native_->timer, &QTimer::timeout, [this] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      // A box that was closed but not yet destroyed is skipped, so it is not recorded twice.
      if (box == nullptr || !box->isVisible()) {
        continue;
      }
      // Recorded before the click ends the box. Qt blocks the owner's input through modality
      // instead of disabling it, so application modality stands for the disabled owner.
      seen_.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                       box->icon() == QMessageBox::Information,
                       static_cast<int>(box->buttons().size()),
                       box->windowModality() == Qt::ApplicationModal});
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
      } else {
        box->close();
      }
    }
  });
  native_->timer.start();
}

// Defined here, where Native is complete, as unique_ptr needs to delete it. The timer goes with
// it, and so does the connection whose lambda holds `this`.
BoxWatcher::~BoxWatcher() = default;

const void* PixelMemoryOf(const platform::Picture& picture) {
  // constBits does not detach: bits() could copy a shared image and return the copy's address.
  return qt::ImageOf(picture)->constBits();
}

// Rounded to a whole number, so a ratio of 1.5 counts as 2.
int DeviceScale() { return static_cast<int>(std::lround(qApp->devicePixelRatio())); }

// Zero because SendPointer hands fractions of a pixel on unrounded.
float PointerStep() { return 0.0f; }

std::uint32_t CanvasBackground(const platform::PictureBox& box) {
  // The mask drops the alpha byte, leaving 0xRRGGBB as in ShownInner, so the two compare directly.
  return qt::WidgetOf(box)->palette().color(QPalette::Window).rgb() & 0xFFFFFFu;
}

std::vector<std::uint32_t> ShownInner(const platform::PictureBox& box) {
  QWidget* widget = qt::WidgetOf(box);
  // grab renders the widget itself, so a covering window does not appear in the result. The image
  // is in device pixels: at a scale of 2, contents of 100x50 give 200x100 values, row by row from
  // the top.
  const QImage shown = widget->grab(widget->contentsRect()).toImage();
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      pixels.push_back(shown.pixel(x, y) & 0xFFFFFFu);
    }
  }
  return pixels;
}

}  // namespace tolvarn::testing
