// The baseline viewer: the least a Qt program does to show a BMP file, QImage loading it and
// one widget painting it at 1:1 in a window of the viewer's viewport size. Runs until closed.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {

class View : public QWidget {
 public:
  explicit View(const QImage& image) : image_(image) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

 private:
  const QImage& image_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: plain_qimage_viewer FILE\n");
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) {
    std::fprintf(stderr, "%s did not load\n", argv[1]);
    return 1;
  }
  View view(image);
  view.resize(741, 493);
  view.show();
  return app.exec();
}
