// The real program losing its X display: whatever window is up when the display goes, the
// program ends with status 1 and one line on standard error. The program runs as a child
// process on a private X server, which the test stops under it.

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <string>

#include "tests/viewer/map_files.h"
#include "tests/viewer/private_display.h"

namespace {

using tolvarn::testing::PrivateDisplay;
using tolvarn::testing::WriteBytes;

const QString kReportTitle = QStringLiteral("^Tolvarn teleport location tool$");
const QString kMainWindowTitle = QStringLiteral("example\\.org/tolvarn");
constexpr int kWaitMs = 30000;  // generous: the sanitizer build starts slowly

std::string SmallMap() {
  return tolvarn::testing::EncodeMap(64, 48, [](int, int) { return 0x336699u; });
}

}  // namespace

class LostDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void lostDisplayIsReportedOnce_data();
  void lostDisplayIsReportedOnce();

 private:
  QProcess viewer_;
};

void LostDisplayTest::initTestCase() {
  if (!PrivateDisplay::available()) {
    QSKIP("needs Xvfb and xdotool (scripts/bootstrap installs them)");
  }
}

void LostDisplayTest::cleanup() {
  if (viewer_.state() != QProcess::NotRunning) {
    viewer_.kill();
    viewer_.waitForFinished(5000);
  }
}

void LostDisplayTest::lostDisplayIsReportedOnce_data() {
  QTest::addColumn<QByteArray>("locations");
  QTest::addColumn<QString>("window");  // what is up when the display goes
  QTest::addColumn<QString>("report");  // the start of the one line on standard error
  QTest::newRow("main window up") << QByteArray("0, 10, 10, 20, 20\r\nWell\r\n-1\r\n")
                                  << kMainWindowTitle
                                  << "No display: the connection to the X display \":";
  // The report's line is out; the display takes its box with it, and nothing more is said.
  QTest::newRow("report box up") << QByteArray("7, 0, 0, 1, 1\r\nNowhere\r\n") << kReportTitle
                                 << "Index out of range: location.txt, line 1";
}

void LostDisplayTest::lostDisplayIsReportedOnce() {
  QFETCH(QByteArray, locations);
  QFETCH(QString, window);
  QFETCH(QString, report);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  QVERIFY(WriteBytes(folder.filePath("location.txt"), locations.toStdString()));
  QVERIFY(WriteBytes(folder.filePath("lev0.bmp"), SmallMap()));
  // A display of the test's own, since it goes away.
  PrivateDisplay display;
  const QString failed = display.start(kWaitMs);
  QVERIFY2(failed.isEmpty(), qPrintable(failed));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display.name());
  env.insert("QT_QPA_PLATFORM", "xcb");
  viewer_.setProcessEnvironment(env);
  viewer_.setWorkingDirectory(folder.path());
  viewer_.start(TOLVARN_VIEWER_BINARY, QStringList());
  QVERIFY2(viewer_.waitForStarted(kWaitMs), "tolvarn-viewer did not start");
  const QDeadlineTimer deadline(kWaitMs);
  while (display.xdotool({"search", "--onlyvisible", "--name", window}).isEmpty() &&
         viewer_.state() == QProcess::Running && !deadline.hasExpired()) {
    QThread::msleep(50);
  }
  QVERIFY2(viewer_.state() == QProcess::Running, viewer_.readAllStandardError().constData());

  display.stop();
  QVERIFY2(viewer_.waitForFinished(kWaitMs), "the viewer outlived its display");
  QCOMPARE(viewer_.exitStatus(), QProcess::NormalExit);
  QCOMPARE(viewer_.exitCode(), 1);
  const QStringList lines =
      QString::fromUtf8(viewer_.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  QVERIFY2(lines.size() == 1 && lines.front().startsWith(report), qPrintable(lines.join(" | ")));
}

QTEST_GUILESS_MAIN(LostDisplayTest)

#include "lost_display_test.moc"
