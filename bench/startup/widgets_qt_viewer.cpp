// The like-for-like Qt anchor: the viewer's widgets built the plain way. A QMainWindow with
// the viewer's caption and its two menus (an empty File menu, a Level menu of six exclusive
// items), a scroll area with both bars showing the level 1:1, and a status label under it;
// QImage loads lev0.bmp from the working folder before the window shows. Choosing a level
// loads that level's file; with --ahead every level is decoded before the window shows, so
// that a switch costs the toolkit alone. Runs until closed.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLevels = 6;

QString LevelFile(int level) { return QStringLiteral("lev%1.bmp").arg(level); }

class Map : public QWidget {
 public:
  void show(const QImage& image) {
    image_ = image;
    setFixedSize(image_.size());
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter(this).drawImage(event->rect(), image_, event->rect());
  }

 private:
  QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool ahead = argc > 1 && std::strcmp(argv[1], "--ahead") == 0;
  std::array<QImage, kLevels> levels;
  for (int level = 0; level < (ahead ? kLevels : 1); ++level) {
    levels[level] = QImage(LevelFile(level));
    if (levels[level].isNull()) {
      std::fprintf(stderr, "%s did not load\n", qPrintable(LevelFile(level)));
      return 1;
    }
  }

  QMainWindow window;
  window.setWindowTitle(QStringLiteral(
      "Tolvarn teleport location tool (2008, Tolvarn map tools, example.org/tolvarn)"));
  window.menuBar()->addMenu(QStringLiteral("&File"));
  QMenu* levelMenu = window.menuBar()->addMenu(QStringLiteral("&Level"));
  auto* group = new QActionGroup(&window);
  const std::array<const char*, kLevels> names = {
      "Level 0 (main world)",    "Level 1", "Level 2", "Level 3", "Level 4",
      "Level 5 (Gargoyle world)"};

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* scroll = new QScrollArea;
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* map = new Map;
  map->show(levels[0]);
  scroll->setWidget(map);
  auto* status = new QLabel(QStringLiteral("(Unnamed area) 0, 0, 0 "));
  layout->addWidget(scroll);
  layout->addWidget(status);
  window.setCentralWidget(central);

  for (int level = 0; level < kLevels; ++level) {
    QAction* item = levelMenu->addAction(QString::fromLatin1(names[level]));
    item->setCheckable(true);
    item->setChecked(level == 0);
    group->addAction(item);
    QObject::connect(item, &QAction::triggered, map, [&levels, map, ahead, level] {
      map->show(ahead ? levels[level] : QImage(LevelFile(level)));
    });
  }

  window.resize(761, 529 + window.menuBar()->sizeHint().height());
  window.show();
  return app.exec();
}
