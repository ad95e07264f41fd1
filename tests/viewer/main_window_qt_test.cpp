// The main window on Qt's widgets, beyond what main_window_test.cpp tests on every backend:
// the window's title, its size before the first show, the controls' stacking order and the
// menu bar as Qt holds it.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/application.h"
#include "platform/qt/font_set_up.h"
#include "platform/qt/qt_access.h"
#include "tests/viewer/map_files.h"
#include "viewer/main_window.h"

namespace qt = tolvarn::platform::qt;
using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

namespace {

const char kCaption[] =
    "Tolvarn teleport location tool (2008, Tolvarn map tools, example.org/tolvarn)";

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

  void windowBeforeTheFirstShow();
  void menuBarHoldsTheLevelItems();

 private:
  std::unique_ptr<MapFolder> folder_;
};

void MainWindowTest::windowBeforeTheFirstShow() {
  frmMain form;
  QCOMPARE(qt::WindowOf(form)->windowTitle(), QString(kCaption));
  QCOMPARE(qt::ClientAreaOf(form)->size(), QSize(761, 529));
  QCOMPARE(form.width(), 11415.0f + 125.0f);
  QCOMPARE(form.height(), 7935.0f + 700.0f);
  // Created in the design's order: each later control lies above the earlier ones.
  const QObjectList children = qt::ClientAreaOf(form)->children();
  const QWidget* order[] = {qt::WidgetOf(form.vs), qt::WidgetOf(form.hs), qt::WidgetOf(form.stor),
                            qt::WidgetOf(form.Picture1), qt::WidgetOf(form.lbl)};
  for (int i = 1; i < 5; ++i) {
    QVERIFY(children.indexOf(order[i - 1]) < children.indexOf(order[i]));
  }
}

void MainWindowTest::menuBarHoldsTheLevelItems() {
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
  QCOMPARE(qt::MenuOf(form.mnuLevel)->actions().size(), 6);
  for (std::int16_t i = 0; i < 6; ++i) {
    QAction* item = qt::ActionOf(form.level, i);
    QCOMPARE(qt::MenuOf(form.mnuLevel)->actions()[i], item);
    QCOMPARE(item->text(), QString(captions[i]));
    QVERIFY(item->shortcut().isEmpty());
  }

  // The File menu has nothing to choose: choosing it opens nothing and changes nothing.
  QVERIFY(menus[0]->menu() == nullptr || menus[0]->menu()->isEmpty());
  menus[0]->trigger();
  for (std::int16_t i = 0; i < 6; ++i) {
    QCOMPARE(form.level.isChecked(i), i == 0);
  }
}

int main(int argc, char** argv) {
  tolvarn::platform::Application app(argc, argv, "Tolvarn teleport location tool");
  // Qt Test sets a variable of the environment as it starts, which the font set-up's thread
  // must not be reading at that moment.
  qt::AwaitFontSetUp();
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_qt_test.moc"
