// Picture boxes: the viewport's border and inner size, its persistent canvas, drawing a
// picture over it clipped and without clearing, and the pointer notifications. Run at one
// and at two device pixels to the logical pixel: a map pixel is one logical pixel.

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

// What the canvas must hold at one inner pixel: the colour expected there.
using Expected = std::vector<std::vector<std::uint32_t>>;

Expected Filled(int width, int height, std::uint32_t colour) {
  return Expected(static_cast<std::size_t>(height),
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width), colour));
}

void Cover(Expected& expected, const Pattern& pattern, int left, int top) {
  for (int y = 0; y < static_cast<int>(expected.size()); ++y) {
    for (int x = 0; x < static_cast<int>(expected[0].size()); ++x) {
      const int px = x - left;
      const int py = y - top;
      if (px >= 0 && py >= 0 && px < pattern.width && py < pattern.height) {
        expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
            PatternPixel(px, py, pattern.salt);
      }
    }
  }
}

class Fixtures {
 public:
  Picture Load(const Pattern& pattern, const std::string& name = "picture.bmp") {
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
    return Picture::Load(path.toStdString());
  }

  QString folder() const { return folder_.path(); }

 private:
  QTemporaryDir folder_;
};

// A form with one viewport whose outer size is the inner size plus the 2-pixel border.
struct ViewportOnForm {
  ViewportOnForm(int innerWidth, int innerHeight)
      : form("Viewport", 11415, 7935), viewport(form, PictureBox::Kind::Viewport) {
    Resize(innerWidth, innerHeight);
  }

  void Resize(int innerWidth, int innerHeight) {
    viewport.setWidth(static_cast<float>((innerWidth + 4) * 15));
    viewport.setHeight(static_cast<float>((innerHeight + 4) * 15));
  }

  std::uint32_t Background() const {
    return qt::WidgetOf(viewport)->palette().color(QPalette::Window).rgb() & 0xFFFFFFu;
  }

  Form form;
  PictureBox viewport;
};

// The canvas holds what is expected, and so does the widget on screen, every device pixel
// of each logical pixel inside the border.
void VerifyShows(const PictureBox& box, const Expected& expected) {
  QCOMPARE(box.innerHeight(), static_cast<int>(expected.size()));
  QCOMPARE(box.innerWidth(), static_cast<int>(expected[0].size()));
  for (int y = 0; y < box.innerHeight(); ++y) {
    for (int x = 0; x < box.innerWidth(); ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      if (box.canvasPixel(x, y) != want) {
        QFAIL(qPrintable(QString("canvas pixel (%1, %2) is %3, not %4")
                             .arg(x)
                             .arg(y)
                             .arg(box.canvasPixel(x, y), 6, 16, QChar('0'))
                             .arg(want, 6, 16, QChar('0'))));
      }
    }
  }
  if (!qt::WidgetOf(box)->isVisible()) {
    return;
  }
  const QImage shown = qt::WidgetOf(box)->grab().toImage();
  const double ratio = shown.devicePixelRatio();
  QCOMPARE(ratio, qt::WidgetOf(box)->devicePixelRatioF());
  const int scale = static_cast<int>(ratio);
  QCOMPARE(shown.width(), qt::WidgetOf(box)->width() * scale);
  for (int y = 0; y < box.innerHeight(); ++y) {
    for (int x = 0; x < box.innerWidth(); ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          const std::uint32_t got =
              shown.pixel((x + 2) * scale + dx, (y + 2) * scale + dy) & 0xFFFFFFu;
          if (got != want) {
            QFAIL(qPrintable(QString("screen shows %1 at inner pixel (%2, %3), not %4")
                                 .arg(got, 6, 16, QChar('0'))
                                 .arg(x)
                                 .arg(y)
                                 .arg(want, 6, 16, QChar('0'))));
          }
        }
      }
    }
  }
}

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
  void viewportHasTwoPixelSunkenBorder();
  void holderIsHiddenAndKeepsItsPicture();
  void paintDrawsOverTheCanvasClippedWithoutClearing();
  void canvasDrawnBeforeTheFirstShowAppearsWithIt();
  void canvasGrowsWithTheBackgroundAndKeepsItsDrawing();
  void pointerReportsButtonsKeysAndInnerPositions();
  void pointerPositionsKeepTheirFractions();
  void pictureLoadTakesUtf8NamesAndFailsOnMissingFiles();
  void wheelStepsTheBarsAsTheirArrowsWould_data();
  void wheelStepsTheBarsAsTheirArrowsWould();
};

// The high-DPI run must really run at two device pixels to the logical pixel.
void PictureBoxTest::screenHasTheRequestedScale() {
  ViewportOnForm view(10, 10);
  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));
  const double requested = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
  QCOMPARE(qt::WidgetOf(view.viewport)->devicePixelRatioF(), requested);
}

void PictureBoxTest::viewportHasTwoPixelSunkenBorder() {
  Form form("Border", 11415, 7935);
  PictureBox viewport(form, PictureBox::Kind::Viewport);
  viewport.setWidth(11175);
  viewport.setHeight(7455);
  QCOMPARE(qt::WidgetOf(viewport)->size(), QSize(745, 497));
  QCOMPARE(viewport.innerWidth(), 741);
  QCOMPARE(viewport.innerHeight(), 493);
  auto* frame = static_cast<QFrame*>(qt::WidgetOf(viewport));
  QCOMPARE(frame->frameWidth(), 2);
  QCOMPARE(frame->frameShadow(), QFrame::Sunken);
  // Too small for its border: no inner area, and nothing fails.
  viewport.setWidth(45);
  viewport.setHeight(-100);
  QCOMPARE(viewport.innerWidth(), 0);
  QCOMPARE(viewport.innerHeight(), 0);
}

void PictureBoxTest::holderIsHiddenAndKeepsItsPicture() {
  Fixtures fixtures;
  Form form("Holder", 11415, 7935);
  PictureBox stor(form, PictureBox::Kind::Holder);
  stor.setWidth(135);
  stor.setHeight(135);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));
  QVERIFY(!qt::WidgetOf(stor)->isVisible());
  QCOMPARE(stor.innerWidth(), 9);
  QVERIFY(stor.picture().isNull());

  const Picture picture = fixtures.Load({300, 200, 0x123456});
  stor.setPicture(picture);
  QCOMPARE(stor.picture().width(), 300);
  QCOMPARE(stor.picture().height(), 200);
  // A copy shares the pixels.
  QCOMPARE(qt::ImageOf(stor.picture()), qt::ImageOf(picture));
  QCOMPARE(qt::ImageOf(stor.picture())->pixel(299, 199) & 0xFFFFFFu,
           PatternPixel(299, 199, 0x123456));
  stor.setPicture(Picture());
  QVERIFY(stor.picture().isNull());
  QCOMPARE(qt::ImageOf(stor.picture()), nullptr);
  QCOMPARE(stor.picture().width(), 0);
}

void PictureBoxTest::paintDrawsOverTheCanvasClippedWithoutClearing() {
  Fixtures fixtures;
  ViewportOnForm view(20, 12);
  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));
  Expected expected = Filled(20, 12, view.Background());
  VerifyShows(view.viewport, expected);

  struct Step {
    Pattern pattern;
    float x;
    float y;
  };
  const std::vector<Step> steps = {
      {{8, 6, 0x000000}, 3, 2},        // inside, with a margin all round
      {{10, 10, 0x5A5A5A}, -5, -4},    // negative offsets: clipped at the top-left
      {{9, 4, 0xA0A0A0}, 15, 10},      // clipped at the bottom-right
      {{4, 4, 0xFFFFFF}, 25, 0},       // wholly outside: nothing changes
      {{3, 3, 0x0F0F0F}, -3, 5},       // wholly outside to the left
      {{60, 50, 0x333333}, -21, -30},  // larger than the box on every side
      {{6, 5, 0x777777}, -1, 9},       // over the previous drawing, which stays around it
  };
  for (const Step& step : steps) {
    const Picture picture = fixtures.Load(step.pattern);
    view.viewport.paintPicture(picture, step.x, step.y);
    Cover(expected, step.pattern, static_cast<int>(step.x), static_cast<int>(step.y));
    VerifyShows(view.viewport, expected);
  }
  // A null picture draws nothing; a repaint by the window system shows the canvas again.
  view.viewport.paintPicture(Picture(), 0, 0);
  qt::WidgetOf(view.viewport)->repaint();
  VerifyShows(view.viewport, expected);
  QVERIFY_THROWS_EXCEPTION(FatalError, view.viewport.canvasPixel(20, 0));
  QVERIFY_THROWS_EXCEPTION(FatalError, view.viewport.canvasPixel(0, -1));
}

void PictureBoxTest::canvasDrawnBeforeTheFirstShowAppearsWithIt() {
  Fixtures fixtures;
  ViewportOnForm view(30, 20);
  const Pattern pattern{40, 40, 0x204060};
  view.viewport.paintPicture(fixtures.Load(pattern), -2, -3);
  Expected expected = Filled(30, 20, view.Background());
  Cover(expected, pattern, -2, -3);
  VerifyShows(view.viewport, expected);

  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));
  VerifyShows(view.viewport, expected);
}

void PictureBoxTest::canvasGrowsWithTheBackgroundAndKeepsItsDrawing() {
  Fixtures fixtures;
  ViewportOnForm view(12, 10);
  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));
  const Pattern first{50, 50, 0x010203};
  view.viewport.paintPicture(fixtures.Load(first), 0, 0);

  // The new part takes the background colour; the old part keeps the drawing.
  view.Resize(30, 25);
  Expected expected = Filled(30, 25, view.Background());
  Cover(expected, {12, 10, first.salt}, 0, 0);
  VerifyShows(view.viewport, expected);

  // Shrinking and growing again loses nothing that the canvas held.
  view.Resize(5, 4);
  Expected smaller = Filled(5, 4, 0);
  Cover(smaller, first, 0, 0);
  VerifyShows(view.viewport, smaller);
  view.Resize(30, 25);
  VerifyShows(view.viewport, expected);

  // A paint after the growth makes the canvas itself grow: what it held stays where the
  // new picture does not reach.
  const Pattern second{6, 5, 0x0A0B0C};
  view.viewport.paintPicture(fixtures.Load(second, "second.bmp"), 20, 15);
  Cover(expected, second, 20, 15);
  VerifyShows(view.viewport, expected);
}

void PictureBoxTest::pointerReportsButtonsKeysAndInnerPositions() {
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

  press(Qt::RightButton, Qt::AltModifier, at(199, 149));
  QCOMPARE(next(), (MouseSeen{true, 2, 4, 199, 149}));
  QTest::mouseMove(window, at(0, 0));
  QCOMPARE(next(), (MouseSeen{false, 2, 0, 0, 0}));
  QTest::mouseRelease(window, Qt::RightButton, {}, at(0, 0));
  seen.clear();
  press(Qt::MiddleButton, Qt::AltModifier | Qt::ShiftModifier, at(0, 149));
  QCOMPARE(next(), (MouseSeen{true, 4, 5, 0, 149}));
  QTest::mouseRelease(window, Qt::MiddleButton, {}, at(0, 149));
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

void PictureBoxTest::pictureLoadTakesUtf8NamesAndFailsOnMissingFiles() {
  Fixtures fixtures;
  const Picture picture = fixtures.Load({5, 3, 0x0000FF}, "carte \xC3\xA9t\xC3\xA9.bmp");
  QCOMPARE(picture.width(), 5);
  QCOMPARE(picture.height(), 3);
  const std::string missing = QDir(fixtures.folder()).filePath("lev9.bmp").toStdString();
  try {
    Picture::Load(missing);
    QFAIL("a missing file loaded");
  } catch (const FatalError& error) {
    QVERIFY2(std::string(error.what()).find("lev9.bmp") != std::string::npos, error.what());
  }
}

void PictureBoxTest::wheelStepsTheBarsAsTheirArrowsWould_data() {
  QTest::addColumn<bool>("horizontal");  // the bar that must move; the other must not
  QTest::addColumn<bool>("reversed");    // a range of 0 to -400 instead of 0 to 400
  QTest::addColumn<int>("start");        // distance from the minimum
  QTest::addColumn<bool>("shift");
  QTest::addColumn<QList<QPoint>>("turns");  // angle deltas, eighths of a degree
  QTest::addColumn<QList<int>>("notified");  // distances from the minimum, one an arrow step

  const QList<QPoint> down = {{0, -120}};
  const QList<QPoint> up = {{0, 120}};
  QTest::newRow("a notch down: three steps down")
      << false << false << 200 << false << down << QList<int>{216, 232, 248};
  QTest::newRow("a notch up: three steps up")
      << false << false << 200 << false << up << QList<int>{184, 168, 152};
  QTest::newRow("Shift, a notch down: three steps right")
      << true << false << 200 << true << down << QList<int>{216, 232, 248};
  QTest::newRow("tilted right: three steps right")
      << true << false << 200 << false << QList<QPoint>{{-120, 0}} << QList<int>{216, 232, 248};
  QTest::newRow("tilted left: three steps left")
      << true << false << 200 << false << QList<QPoint>{{120, 0}} << QList<int>{184, 168, 152};
  QTest::newRow("eighths of a notch add up")
      << false << false << 200 << false << QList<QPoint>(8, QPoint(0, -15))
      << QList<int>{216, 232, 248};
  QTest::newRow("less than a notch does nothing")
      << false << false << 200 << false << QList<QPoint>(7, QPoint(0, -15)) << QList<int>{};
  QTest::newRow("a turn back starts afresh")
      << false << false << 200 << false
      << QList<QPoint>{{0, -60}, {0, -50}, {0, 60}, {0, 50}, {0, -110}} << QList<int>{};
  QTest::newRow("two notches in one event")
      << false << false << 200 << false << QList<QPoint>{{0, -240}}
      << QList<int>{216, 232, 248, 264, 280, 296};
  QTest::newRow("at the end: as far as the range goes")
      << false << false << 370 << false << QList<QPoint>{{0, -120}, {0, -120}}
      << QList<int>{386, 400};
  QTest::newRow("at the start: nothing") << true << false << 0 << true << up << QList<int>{};
  QTest::newRow("reversed, a notch down: toward the maximum")
      << false << true << 200 << false << down << QList<int>{216, 232, 248};
  QTest::newRow("reversed, Shift, a notch up: toward the minimum")
      << true << true << 20 << true << up << QList<int>{4, 0};
}

void PictureBoxTest::wheelStepsTheBarsAsTheirArrowsWould() {
  QFETCH(bool, horizontal);
  QFETCH(bool, reversed);
  QFETCH(int, start);
  QFETCH(bool, shift);
  QFETCH(QList<QPoint>, turns);
  QFETCH(QList<int>, notified);

  ViewportOnForm view(200, 150);
  ScrollBar hs(view.form, tolvarn::platform::Orientation::Horizontal);
  ScrollBar vs(view.form, tolvarn::platform::Orientation::Vertical);
  hs.setTop(3000);
  hs.setWidth(3000);
  hs.setHeight(255);
  vs.setLeft(3300);
  vs.setWidth(255);
  vs.setHeight(3000);
  const int sign = reversed ? -1 : 1;
  QList<int> seen[2];
  for (ScrollBar* bar : {&hs, &vs}) {
    bar->setMax(static_cast<std::int16_t>(sign * 400));
    bar->setValue(static_cast<std::int16_t>(sign * start));
    QList<int>& list = seen[bar == &vs];
    bar->onChange([&list, bar, sign] { list.push_back(sign * bar->value()); });
  }
  bool pointerReported = false;
  view.viewport.onMouseMove(
      [&](std::int16_t, std::int16_t, float, float) { pointerReported = true; });
  view.viewport.scrollWithWheel(hs, vs);
  view.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(view.form)));

  QWidget* widget = qt::WidgetOf(view.viewport);
  const QPointF at(50, 40);
  for (const QPoint& turn : turns) {
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), turn, Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    QVERIFY(wheel.isAccepted());
  }
  QCOMPARE(seen[horizontal ? 0 : 1], notified);
  QCOMPARE(seen[horizontal ? 1 : 0], QList<int>{});
  const ScrollBar& moved = horizontal ? hs : vs;
  QCOMPARE(sign * moved.value(), notified.isEmpty() ? start : notified.back());
  // As after any scroll, the pointer readout waits for the next move.
  QVERIFY(!pointerReported);
}

QTEST_MAIN(PictureBoxTest)
#include "picture_box_test.moc"
