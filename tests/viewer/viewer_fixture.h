#pragma once

// Fixtures for the window tests: the files of map_files.h, and checks of what the
// viewport's canvas shows.

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/picture_box.h"
#include "platform/qt/qt_access.h"
#include "platform/scroll_bar.h"
#include "tests/viewer/map_files.h"

namespace tolvarn::viewer::testing {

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

// A pointer move with no button held to inner point `at` of the viewport, as the window
// system delivers it.
inline void MovePointer(const platform::PictureBox& viewport, QPointF at) {
  QWidget* widget = platform::qt::WidgetOf(viewport);
  const QPointF local = QPointF(widget->contentsRect().topLeft()) + at;
  QMouseEvent event(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

inline QScrollBar* BarOf(const platform::ScrollBar& bar) {
  return qobject_cast<QScrollBar*>(platform::qt::WidgetOf(bar));
}

}  // namespace tolvarn::viewer::testing
