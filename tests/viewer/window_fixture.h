#pragma once

// Fixtures for the main window's tests: the files of map_files.h, what the viewport's
// canvas shows, pointer input on the viewport, and the message boxes that open.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <cstdint>
#include <vector>

#include "platform/picture_box.h"
#include "platform/qt/qt_access.h"
#include "platform/scroll_bar.h"
#include "tests/platform_qt/widget_input.h"
#include "tests/viewer/map_files.h"
#include "viewer/main_window.h"

namespace tolvarn::testing {

using viewer::frmMain;

// Every step-th value of [from, to), and its last one.
inline std::vector<int> Samples(int from, int to, int step) {
  std::vector<int> values;
  for (int v = from; v < to; v += step) {
    values.push_back(v);
  }
  if (to > from && values.back() != to - 1) {
    values.push_back(to - 1);
  }
  return values;
}

// Describes the first canvas pixel in [x0, x1) x [y0, y1) (every step-th pixel, and the
// region's last row and column) that does not show map pixel (x + offsetX, y + offsetY);
// empty when all of them do. The region must lie where the map covers the viewport.
inline QString FirstMismatch(const platform::PictureBox& viewport, const MapPattern& map,
                             int offsetX, int offsetY, int x0, int y0, int x1, int y1,
                             int step = 3) {
  auto check = [&](int x, int y) -> QString {
    if (!map.covers(x + offsetX, y + offsetY)) {
      return QStringLiteral("viewport pixel (%1, %2) lies off the map").arg(x).arg(y);
    }
    const std::uint32_t want = map.pixel(x + offsetX, y + offsetY);
    const std::uint32_t got = viewport.canvasPixel(x, y);
    if (got == want) {
      return {};
    }
    return QStringLiteral("viewport pixel (%1, %2) is %3, map pixel (%4, %5) is %6")
        .arg(x)
        .arg(y)
        .arg(got, 6, 16, QLatin1Char('0'))
        .arg(x + offsetX)
        .arg(y + offsetY)
        .arg(want, 6, 16, QLatin1Char('0'));
  };
  for (int y : Samples(y0, y1, step)) {
    for (int x : Samples(x0, x1, step)) {
      if (QString failure = check(x, y); !failure.isEmpty()) {
        return failure;
      }
    }
  }
  return {};
}

// The same over the whole inner area of the viewport.
inline QString FirstMismatch(const platform::PictureBox& viewport, const MapPattern& map,
                             int offsetX, int offsetY) {
  return FirstMismatch(viewport, map, offsetX, offsetY, 0, 0, viewport.innerWidth(),
                       viewport.innerHeight());
}

inline QScrollBar* BarOf(const platform::ScrollBar& bar) {
  return qobject_cast<QScrollBar*>(platform::qt::WidgetOf(bar));
}

// A mouse event at inner point `inner` of the viewport (see SendMouse in widget_input.h).
inline void SendMouse(const platform::PictureBox& viewport, QEvent::Type type, QPointF inner,
                      Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* widget = platform::qt::WidgetOf(viewport);
  SendMouse(widget, type, QPointF(widget->contentsRect().topLeft()) + inner, button, buttons,
            modifiers);
}

inline QWindow* Window(const frmMain& form) { return platform::qt::WindowOf(form)->windowHandle(); }

// Where inner pixel (x, y) of the viewport lies in its top-level window.
inline QPoint WindowPoint(const frmMain& form, int x, int y) {
  QWidget* viewport = platform::qt::WidgetOf(form.Picture1);
  return viewport->mapTo(viewport->window(), viewport->contentsRect().topLeft() + QPoint(x, y));
}

// Moves the pointer to inner pixel (x, y) of the viewport through the window system. The
// toolkit drops a move to where the pointer already is, which an earlier window at the
// same place may have left it, so the pointer comes from the next pixel.
inline void MoveTo(const frmMain& form, int x, int y) {
  QTest::mouseMove(Window(form), WindowPoint(form, x + 1, y + 1));
  QTest::mouseMove(Window(form), WindowPoint(form, x, y));
}

// What a message box showed when the watcher closed it.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttonCount = 0;
  bool okButton = false;
  bool applicationModal = false;
};

// Closes every message box that opens while it lives, as a user pressing OK would, and
// records what each one showed. A box that should not have appeared is recorded too,
// instead of blocking the test.
class BoxWatcher {
 public:
  BoxWatcher() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Sweep(); });
    timer_.start();
  }

  const std::vector<SeenBox>& seen() const { return seen_; }
  void clear() { seen_.clear(); }

 private:
  void Sweep() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) {
        continue;
      }
      SeenBox seen;
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      seen.buttonCount = static_cast<int>(box->buttons().size());
      seen.okButton = box->button(QMessageBox::Ok) != nullptr;
      seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
      seen_.push_back(seen);
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
      } else {
        box->close();
      }
    }
  }

  QTimer timer_;
  std::vector<SeenBox> seen_;
};

// Shows the form and waits until it is on screen and laid out.
inline bool ShowForm(frmMain& form) {
  form.show();
  return QTest::qWaitForWindowExposed(platform::qt::WindowOf(form));
}

// Resizes the window so that its client area gets the given size in pixels, and waits
// until the window has taken it and the notifications it raised have run.
inline bool ResizeClient(frmMain& form, int width, int height) {
  QWidget* window = platform::qt::WindowOf(form);
  QWidget* client = platform::qt::ClientAreaOf(form);
  const QSize frame = window->size() - client->size();
  window->resize(QSize(width, height) + frame);
  const bool resized = QTest::qWaitFor([&] { return client->size() == QSize(width, height); });
  QCoreApplication::processEvents();
  return resized;
}

}  // namespace tolvarn::testing
