// The baseline: a minimal Qt program that loads lev0.bmp with QImage and paints it once in
// a window of the viewer's viewport size. Prints the time from main's first line to the end
// of that paint in milliseconds (exec and dynamic linking come before it), and ends.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class View : public QWidget {
 public:
  View(const QImage& image, const QElapsedTimer& clock) : image_(image), clock_(clock) {}
  qint64 nanoseconds() const { return nanoseconds_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).drawImage(0, 0, image_);
    if (nanoseconds_ < 0) {
      nanoseconds_ = clock_.nsecsElapsed();
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
  }

 private:
  const QImage& image_;
  const QElapsedTimer& clock_;
  qint64 nanoseconds_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  const QImage image(QStringLiteral("lev0.bmp"));
  if (image.isNull()) {
    std::fprintf(stderr, "lev0.bmp did not load\n");
    return 1;
  }
  View view(image, clock);
  view.resize(741, 493);
  view.show();
  app.exec();
  std::printf("%.3f\n", static_cast<double>(view.nanoseconds()) / 1e6);
  return 0;
}
