#pragma once

// A working folder for frmMain made by the test: location.txt and lev0.bmp to lev5.bmp in
// a temporary directory that becomes the working directory while the fixture lives.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/qt_access.h"
#include "tests/viewer/map_files.h"
#include "viewer/main_window.h"

namespace tolvarn::viewer::test {

using testing::WriteBytes;

// Every pixel of a fixture map has its own colour: the level in the top four bits, then
// x and y in ten bits each, so a canvas pixel tells which map pixel it shows.
inline std::uint32_t MapColour(int level, int x, int y) {
  return (static_cast<std::uint32_t>(level) << 20) | (static_cast<std::uint32_t>(x) << 10) |
         static_cast<std::uint32_t>(y);
}

inline std::string MapBmp(int level, int width, int height) {
  return testing::EncodeMap(width, height,
                            [level](int x, int y) { return MapColour(level, x, y); });
}

class MapFolder {
 public:
  // Levels 1 and 2 get full 1024-pixel maps, so that their edges can be seen on the
  // canvas; the others get small pictures, since the view never reads a map's real size.
  explicit MapFolder(const std::string& locations) {
    ok_ = WriteBytes(filePath("location.txt"), locations);
    for (int level = 0; level < 6 && ok_; ++level) {
      const int side = (level == 1 || level == 2) ? 1024 : 64;
      ok_ = WriteBytes(filePath(QStringLiteral("lev%1.bmp").arg(level)), MapBmp(level, side, side));
    }
  }

  bool ok() const { return ok_; }
  QString filePath(const QString& name) const { return folder_.file(name); }

 private:
  testing::WorkingFolder folder_;
  bool ok_ = false;
};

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

// Where inner pixel (x, y) of the viewport lies in its top-level window.
inline QPoint WindowPoint(const frmMain& form, int x, int y) {
  QWidget* viewport = platform::qt::WidgetOf(form.Picture1);
  return viewport->mapTo(viewport->window(), viewport->contentsRect().topLeft() + QPoint(x, y));
}

// Sends a mouse event to the widget under inner point (x, y) of the viewport, for what
// the test tool cannot send: fractional positions and moves with any set of buttons held.
inline void SendMouse(frmMain& form, QEvent::Type type, QPointF inner, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  QWidget* viewport = platform::qt::WidgetOf(form.Picture1);
  const QPointF local = QPointF(viewport->contentsRect().topLeft()) + inner;
  QWidget* target = viewport->childAt(local.toPoint());
  if (target == nullptr) {
    target = viewport;
  }
  const QPointF targetLocal = local - QPointF(target->mapTo(viewport, QPoint(0, 0)));
  QMouseEvent event(type, targetLocal, viewport->mapToGlobal(local), button, buttons, modifiers);
  QApplication::sendEvent(target, &event);
}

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

}  // namespace tolvarn::viewer::test
