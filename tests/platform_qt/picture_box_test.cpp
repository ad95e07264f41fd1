// Picture boxes on Qt's widgets, beyond what every backend promises (tests/platform_any):
// the viewport's frame, a held picture's image, the pointer through the window system (held
// beyond the box, nothing from the border) and at any fraction of a pixel, and the wheel's
// events taken by the box. Run at one and at two device pixels to the logical pixel.

#include "platform/picture_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp_encoder.h"
#include "catalogue/fatal_error.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/qt/qt_access.h"
#include "platform/scroll_bar.h"
#include "tests/platform_qt/widget_input.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::FatalError;
using tolvarn::platform::Form;
using tolvarn::platform::Picture;
using tolvarn::platform::PictureBox;
using tolvarn::platform::ScrollBar;
using tolvarn::testing::SendMouse;

namespace {

// Pixel colours that tell where they lie, different for each salt.
std::uint32_t PatternPixel(int x, int y, std::uint32_t salt) {
  return ((static_cast<std::uint32_t>(x * 37 + 11) & 0xFFu) << 16 |
          (static_cast<std::uint32_t>(y * 53 + 7) & 0xFFu) << 8 |
          (static_cast<std::uint32_t>(x + 3 * y) & 0xFFu)) ^
         salt;
}

struct Pattern {
  int width;
  int height;
  std::uint32_t salt;
};

class Fixtures {
 public:
  Picture load(const Pattern& pattern, const std::string& name = "picture.bmp") {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < pattern.height; ++y) {
      for (int x = 0; x < pattern.width; ++x) {
        pixels.push_back(PatternPixel(x, y, pattern.salt));
      }
    }
    const std::string bytes = tolvarn::bmp::EncodeBmp24(pattern.width, pattern.height, pixels);
    const QString path = folder_.filePath(QString::fromStdString(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
      qFatal("cannot write a fixture picture");
    }
    file.close();
    return Picture::load(path.toStdString());
  }

  QString folder() const { return folder_.path(); }

 private:
  QTemporaryDir folder_;
};

// A form with one viewport whose outer size is the inner size plus the 2-pixel border.
struct ViewportOnForm {
  ViewportOnForm(int innerWidth, int innerHeight)
      : form("Viewport", 11415, 7935), viewport(form, PictureBox::Kind::Viewport) {
    resize(innerWidth, innerHeight);
  }

  void resize(int innerWidth, int innerHeight) {
    viewport.setWidth(static_cast<float>((innerWidth + 4) * 15));
    viewport.setHeight(static_cast<float>((innerHeight + 4) * 15));
  }

  Form form;
  PictureBox viewport;
};

struct MouseSeen {
  bool down;
  int button;
  int shift;
  float x;
  float y;

  bool operator==(const MouseSeen&) const = default;
};

char* toString(const MouseSeen& seen) {
  return QTest::toString(QString("%1(%2, %3, %4, %5)")
                             .arg(seen.down ? "down" : "move")
                             .arg(seen.button)
                             .arg(seen.shift)
                             .arg(seen.x)
                             .arg(seen.y));
}

}  // namespace

class PictureBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void screenHasTheRequestedScale();
  void viewportHasTwoPixelSunkenFrame();
  void heldPictureSharesItsImage();
  void pointerThroughTheWindowSystem();
  void pointerPositionsKeepTheirFractions();
  void wheelEventsAreTakenByTheBox();
};

// The high-DPI run must really run at two device pixels to the logical pixel.
void PictureBoxTest::screenHasTheRequestedScale() {
  ViewportOnForm view(10, 10);
  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));
  const double requested = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
  QCOMPARE(qt::WidgetOf(view.viewport)->devicePixelRatioF(), requested);
}

void PictureBoxTest::viewportHasTwoPixelSunkenFrame() {
  Form form("Border", 11415, 7935);
  PictureBox viewport(form, PictureBox::Kind::Viewport);
  viewport.setWidth(11175);
  viewport.setHeight(7455);
  auto* frame = static_cast<QFrame*>(qt::WidgetOf(viewport));
  QCOMPARE(frame->frameWidth(), 2);
  QCOMPARE(frame->frameShadow(), QFrame::Sunken);
}

void PictureBoxTest::heldPictureSharesItsImage() {
  Fixtures fixtures;
  Form form("Holder", 11415, 7935);
  PictureBox stor(form, PictureBox::Kind::Holder);
  const Picture picture = fixtures.load({300, 200, 0x123456});
  stor.setPicture(picture);
  QCOMPARE(qt::ImageOf(stor.picture()), qt::ImageOf(picture));
  QCOMPARE(qt::ImageOf(stor.picture())->pixel(299, 199) & 0xFFFFFFu,
           PatternPixel(299, 199, 0x123456));
  stor.setPicture(Picture());
  QCOMPARE(qt::ImageOf(stor.picture()), nullptr);
}

void PictureBoxTest::pointerThroughTheWindowSystem() {
  ViewportOnForm view(200, 150);
  view.viewport.setLeft(300);
  view.viewport.setTop(450);
  std::vector<MouseSeen> seen;
  view.viewport.onMouseMove([&](std::int16_t button, std::int16_t shift, float x, float y) {
    seen.push_back({false, button, shift, x, y});
  });
  view.viewport.onMouseDown([&](std::int16_t button, std::int16_t shift, float x, float y) {
    seen.push_back({true, button, shift, x, y});
  });
  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));
  QWindow* window = qt::WindowOf(view.form)->windowHandle();
  // Inner pixel (x, y) in the window's coordinates.
  const auto at = [&](int x, int y) {
    return window->mapFromGlobal(qt::WidgetOf(view.viewport)->mapToGlobal(QPoint(x + 2, y + 2)));
  };
  const auto next = [&] {
    QTest::qWait(0);
    if (seen.empty()) {
      return MouseSeen{false, -1, -1, 0, 0};
    }
    const MouseSeen first = seen.front();
    seen.erase(seen.begin());
    return first;
  };

  // A press elsewhere than the last move comes with a move there first, as from a user.
  const auto press = [&](Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint point) {
    QTest::mouseMove(window, point);
    QTest::qWait(0);
    seen.clear();
    QTest::mousePress(window, button, keys, point);
  };

  QTest::mouseMove(window, at(10, 7));
  QCOMPARE(next(), (MouseSeen{false, 0, 0, 10, 7}));
  press(Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, at(4, 4));
  QCOMPARE(next(), (MouseSeen{true, 1, 3, 4, 4}));
  // Moves with the button held, inside and then outside the box: the pointer stays with it.
  QTest::mouseMove(window, at(6, 5));
  QCOMPARE(next(), (MouseSeen{false, 1, 0, 6, 5}));
  QTest::mouseMove(window, at(-15, -20));
  QCOMPARE(next(), (MouseSeen{false, 1, 0, -15, -20}));
  QTest::mouseMove(window, at(230, 160));
  QCOMPARE(next(), (MouseSeen{false, 1, 0, 230, 160}));
  QTest::mouseRelease(window, Qt::LeftButton, {}, at(230, 160));
  seen.clear();

  // The border is not the drawing area: a move or press there reports nothing.
  QTest::mouseMove(window, at(-1, 50));
  QTest::mousePress(window, Qt::LeftButton, {}, at(200, 20));
  QTest::mouseRelease(window, Qt::LeftButton, {}, at(200, 20));
  QTest::mouseMove(window, at(100, -2));
  QTest::qWait(0);
  QVERIFY(seen.empty());
}

void PictureBoxTest::pointerPositionsKeepTheirFractions() {
  ViewportOnForm view(100, 100);
  std::vector<MouseSeen> seen;
  view.viewport.onMouseMove([&](std::int16_t button, std::int16_t shift, float x, float y) {
    seen.push_back({false, button, shift, x, y});
  });
  view.viewport.onMouseDown([&](std::int16_t button, std::int16_t shift, float x, float y) {
    seen.push_back({true, button, shift, x, y});
  });
  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));
  QWidget* widget = qt::WidgetOf(view.viewport);

  const QPointF local(2 + 10.25, 2 + 3.5);
  SendMouse(widget, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
  SendMouse(widget, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton,
            Qt::ControlModifier);
  SendMouse(widget, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
  QCOMPARE(seen, (std::vector<MouseSeen>{{false, 0, 0, 10.25f, 3.5f}, {true, 1, 2, 10.25f, 3.5f}}));
}

// The box takes the wheel's events, so that they reach no widget under it.
void PictureBoxTest::wheelEventsAreTakenByTheBox() {
  ViewportOnForm view(200, 150);
  ScrollBar hs(view.form, tolvarn::platform::Orientation::Horizontal);
  ScrollBar vs(view.form, tolvarn::platform::Orientation::Vertical);
  vs.setMax(400);
  view.viewport.scrollWithWheel(hs, vs);
  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));
  QWidget* widget = qt::WidgetOf(view.viewport);
  const QPointF at(50, 40);
  for (const QPoint& turn : {QPoint(0, -120), QPoint(0, -15), QPoint(120, 0)}) {
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), turn, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    QVERIFY(wheel.isAccepted());
  }
  QCOMPARE(vs.value(), std::int16_t{48});
}

QTEST_MAIN(PictureBoxTest)
#include "picture_box_test.moc"
