// The main window's design and start-up: controls, menus, captions, initial texts, the
// state that the load notification leaves before the window is shown, and the first show.

#include "viewer/main_window.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include "platform/application.h"
#include "platform/qt/qt_access.h"
#include "tests/viewer/window_fixture.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

const char kCaption[] =
    "Tolvarn teleport location tool (2008, Tolvarn map tools, example.org/tolvarn)";
const char kInitialStatus[] = "(Unnamed area) 0, 0, 0 ";

// Level 0 smaller than the 4096 pixels that the view assumes: nothing may depend on it.
const MapPattern kLevel0{1200, 900, 0x000000};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<MapFolder>("0, 0, 0, 99, 99\r\nCorner\r\n-1\r\n",
                                          std::vector<MapPattern>{kLevel0});
    QVERIFY(folder_->ok());
  }
  void cleanup() { folder_.reset(); }

  void designPlacesTheControlsInTwips();
  void menusHoldTheLevelItems();
  void loadPreparesLevelZeroBeforeTheWindowIsShown();
  void showLoadsThenLaysOutAndShowsTheMap();
  void tabMovesFromViewportToBars();
  void emptyLocationListGivesAWorkingWindow();

 private:
  std::unique_ptr<MapFolder> folder_;
};

void MainWindowTest::designPlacesTheControlsInTwips() {
  frmMain form;
  QCOMPARE(form.caption(), std::string(kCaption));
  QCOMPARE(qt::WindowOf(form)->windowTitle(), QString(kCaption));
  QCOMPARE(qt::ClientAreaOf(form)->size(), QSize(761, 529));
  QCOMPARE(form.width(), 11415.0f + 125.0f);
  QCOMPARE(form.height(), 7935.0f + 700.0f);

  struct Placement {
    const char* name;
    const tolvarn::platform::Control& control;
    float left, top, width, height;
  };
  const Placement design[] = {
      {"vs", form.vs, 11160, 0, 255, 7455},     {"hs", form.hs, 0, 7440, 11175, 255},
      {"stor", form.stor, 960, 6000, 135, 135}, {"Picture1", form.Picture1, 0, 0, 11175, 7455},
      {"lbl", form.lbl, 0, 7680, 11415, 255},
  };
  for (const Placement& p : design) {
    const QByteArray what = p.name;
    QVERIFY2(p.control.left() == p.left, what + " left");
    QVERIFY2(p.control.top() == p.top, what + " top");
    QVERIFY2(p.control.width() == p.width, what + " width");
    QVERIFY2(p.control.height() == p.height, what + " height");
  }

  // Created in the design's order: each later control lies above the earlier ones.
  const QObjectList children = qt::ClientAreaOf(form)->children();
  const QWidget* order[] = {qt::WidgetOf(form.vs), qt::WidgetOf(form.hs), qt::WidgetOf(form.stor),
                            qt::WidgetOf(form.Picture1), qt::WidgetOf(form.lbl)};
  for (int i = 1; i < 5; ++i) {
    QVERIFY(children.indexOf(order[i - 1]) < children.indexOf(order[i]));
  }

  QCOMPARE(form.Picture1.innerWidth(), 741);
  QCOMPARE(form.Picture1.innerHeight(), 493);
  QCOMPARE(form.hs.min(), std::int16_t{0});
  QCOMPARE(form.vs.min(), std::int16_t{0});
  QCOMPARE(form.lbl.caption(), std::string(kInitialStatus));
  QVERIFY(!qt::WindowOf(form)->isVisible());
}

void MainWindowTest::menusHoldTheLevelItems() {
  frmMain form;
  const QMenuBar* bar = qt::WindowOf(form)->findChild<QMenuBar*>();
  QVERIFY(bar);
  const QList<QAction*> menus = bar->actions();
  QCOMPARE(menus.size(), 2);
  QCOMPARE(menus[0]->text(), QString("&File"));
  QCOMPARE(menus[1]->text(), QString("&Level"));
  QCOMPARE(qt::MenuOf(form.mnufile)->title(), QString("&File"));
  QCOMPARE(qt::MenuOf(form.mnuLevel)->title(), QString("&Level"));
  QVERIFY(qt::MenuOf(form.mnufile)->actions().isEmpty());
  QCOMPARE(menus[1]->menu(), qt::MenuOf(form.mnuLevel));

  const char* captions[] = {"Level 0 (main world)",    "Level 1", "Level 2", "Level 3", "Level 4",
                            "Level 5 (Gargoyle world)"};
  QCOMPARE(form.level.count(), std::int16_t{6});
  QCOMPARE(qt::MenuOf(form.mnuLevel)->actions().size(), 6);
  for (std::int16_t i = 0; i < 6; ++i) {
    QAction* item = qt::ActionOf(form.level, i);
    QCOMPARE(qt::MenuOf(form.mnuLevel)->actions()[i], item);
    QCOMPARE(item->text(), QString(captions[i]));
    QVERIFY(item->shortcut().isEmpty());
    QCOMPARE(form.level.isChecked(i), i == 0);
  }

  // The File menu has nothing to choose: choosing it opens nothing and changes nothing.
  QVERIFY(menus[0]->menu() == nullptr || menus[0]->menu()->isEmpty());
  menus[0]->trigger();
  for (std::int16_t i = 0; i < 6; ++i) {
    QCOMPARE(form.level.isChecked(i), i == 0);
  }
}

void MainWindowTest::loadPreparesLevelZeroBeforeTheWindowIsShown() {
  frmMain form;
  form.Form_Load();

  QVERIFY(!qt::WindowOf(form)->isVisible());
  for (std::int16_t i = 0; i < 6; ++i) {
    QCOMPARE(form.level.isChecked(i), i == 0);
  }
  QCOMPARE(form.lbl.caption(), std::string(kInitialStatus));
  QCOMPARE(form.caption(), std::string(kCaption));
  QCOMPARE(form.mapExtent(), std::int16_t{4096});
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QCOMPARE(form.vs.value(), std::int16_t{0});
  QCOMPARE(form.hs.max(), std::int16_t{3355});
  QCOMPARE(form.vs.max(), std::int16_t{3603});
  QCOMPARE(form.hs.min(), std::int16_t{0});
  QCOMPARE(form.vs.min(), std::int16_t{0});
  QCOMPARE(form.stor.picture().width(), kLevel0.width);
  QCOMPARE(form.stor.picture().height(), kLevel0.height);
  const QString mismatch = FirstMismatch(form.Picture1, kLevel0, 0, 0);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void MainWindowTest::showLoadsThenLaysOutAndShowsTheMap() {
  frmMain form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));

  for (std::int16_t i = 0; i < 6; ++i) {
    QCOMPARE(form.level.isChecked(i), i == 0);
  }
  QCOMPARE(form.lbl.caption(), std::string(kInitialStatus));
  QCOMPARE(form.stor.picture().width(), kLevel0.width);
  QCOMPARE(form.hs.value(), std::int16_t{0});
  QCOMPARE(form.vs.value(), std::int16_t{0});
  // The first size notification laid the window out edge to edge: the ranges follow the
  // new viewport, no longer the design's.
  QCOMPARE(int{form.hs.max()}, 4096 - form.Picture1.innerWidth());
  QCOMPARE(int{form.vs.max()}, 4096 - form.Picture1.innerHeight());
  QCOMPARE(form.hs.top(), form.Picture1.height());
  const QString mismatch = FirstMismatch(form.Picture1, kLevel0, 0, 0);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

  // What the viewport puts on the screen, not only its canvas: the map's top-left corner
  // just inside the border.
  const QImage shown = qt::WidgetOf(form.Picture1)->grab().toImage();
  const int border = (qt::WidgetOf(form.Picture1)->width() - form.Picture1.innerWidth()) / 2;
  for (const QPoint p : {QPoint(0, 0), QPoint(17, 5), QPoint(300, 200),
                         QPoint(form.Picture1.innerWidth() - 1, form.Picture1.innerHeight() - 1)}) {
    const QRgb pixel = shown.pixel(p + QPoint(border, border));
    QCOMPARE(pixel & 0xFFFFFFu, kLevel0.pixel(p.x(), p.y()));
  }
}

void MainWindowTest::tabMovesFromViewportToBars() {
  frmMain form;
  form.show();
  QApplication::setActiveWindow(qt::WindowOf(form));
  QVERIFY(QTest::qWaitForWindowActive(qt::WindowOf(form)));

  auto focusIs = [](const tolvarn::platform::Control& control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == qt::WidgetOf(control) || qt::WidgetOf(control)->isAncestorOf(focus));
  };
  QVERIFY(focusIs(form.Picture1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY(focusIs(form.hs));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY(focusIs(form.vs));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY(focusIs(form.Picture1));
}

void MainWindowTest::emptyLocationListGivesAWorkingWindow() {
  QVERIFY(WriteBytes(folder_->file("location.txt"), ""));
  frmMain form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(qt::WindowOf(form)));

  const QString mismatch = FirstMismatch(form.Picture1, kLevel0, 0, 0);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  // Where the other fixture names "Corner", nothing is named now.
  const struct {
    QPointF at;
    const char* status;
  } moves[] = {
      {{10, 20}, "[Unnamed location] Teleport coordinates: 2, 5, 0 "},
      {{0, 0}, "[Unnamed location] Teleport coordinates: 0, 0, 0 "},
      {{500.5, 300}, "[Unnamed location] Teleport coordinates: 7D, 4B, 0 "},
  };
  for (const auto& move : moves) {
    SendMouse(form.Picture1, QEvent::MouseMove, move.at, Qt::NoButton, Qt::NoButton);
    QCOMPARE(form.lbl.caption(), std::string(move.status));
  }
}

int main(int argc, char** argv) {
  tolvarn::platform::Application app(argc, argv, "Tolvarn teleport location tool");
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
