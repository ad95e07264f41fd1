// Failures of the real program: at start-up (the location list or level 0's picture) and
// after a Level menu choice. The program runs as a child process on a private X server,
// where the test sees its windows and closes the report as a user would, with the Return
// key. Every wait has a deadline, so a report that cannot be closed fails the test instead
// of hanging it.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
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

class StartUpFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void startUpFailureIsReportedBeforeTheWindowShows_data();
  void startUpFailureIsReportedBeforeTheWindowShows();
  void failedLevelChoiceIsReported();
  void lostDisplayIsReportedOnce_data();
  void lostDisplayIsReportedOnce();

 private:
  // Runs xdotool on the private display; returns its output, or a null string when it
  // found nothing or failed.
  // Polls for a visible window whose title matches; returns its id, or an empty string.
  QString WaitForWindow(const QString& title);
  void StartViewer(const QString& folder);
  // Closes the report with the Return key and checks how the program ended and what it
  // wrote to standard error.
  void CloseReportAndCheck(const QString& reportWindow, const QString& kind,
                           const QString& detailPart);

  PrivateDisplay display_;
  QProcess viewer_;
};

void StartUpFailureTest::initTestCase() {
  if (!PrivateDisplay::Available()) {
    QSKIP("needs Xvfb and xdotool (scripts/bootstrap installs them)");
  }
  const QString failed = display_.Start(kWaitMs);
  QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void StartUpFailureTest::cleanup() {
  if (viewer_.state() != QProcess::NotRunning) {
    viewer_.kill();
    viewer_.waitForFinished(5000);
  }
}

QString StartUpFailureTest::WaitForWindow(const QString& title) {
  const QDeadlineTimer deadline(kWaitMs);
  while (!deadline.hasExpired() && viewer_.state() == QProcess::Running) {
    const QString found = display_.Xdotool({"search", "--onlyvisible", "--name", title});
    if (!found.isEmpty()) {
      return found.split('\n').first();
    }
    QThread::msleep(50);
  }
  return {};
}

void StartUpFailureTest::StartViewer(const QString& folder) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_.name());
  env.insert("QT_QPA_PLATFORM", "xcb");
  viewer_.setProcessEnvironment(env);
  viewer_.setWorkingDirectory(folder);
  viewer_.start(TOLVARN_VIEWER_BINARY, QStringList());
  QVERIFY2(viewer_.waitForStarted(kWaitMs), "tolvarn-viewer did not start");
}

void StartUpFailureTest::CloseReportAndCheck(const QString& reportWindow, const QString& kind,
                                             const QString& detailPart) {
  QVERIFY(!display_.Xdotool({"windowfocus", reportWindow}).isNull());
  QVERIFY(!display_.Xdotool({"key", "--clearmodifiers", "Return"}).isNull());
  QVERIFY2(viewer_.waitForFinished(kWaitMs), "the report did not close on Return");
  QCOMPARE(viewer_.exitStatus(), QProcess::NormalExit);
  QCOMPARE(viewer_.exitCode(), 1);

  // The report is one line, the kind's words first, then the detail.
  const QStringList lines =
      QString::fromUtf8(viewer_.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  QStringList reports;
  for (const QString& line : lines) {
    if (line.startsWith(kind + ": ")) {
      reports << line;
    }
  }
  QVERIFY2(reports.size() == 1, qPrintable(lines.join(" | ")));
  QVERIFY2(reports.front().contains(detailPart), qPrintable(reports.front()));
}

void StartUpFailureTest::startUpFailureIsReportedBeforeTheWindowShows_data() {
  QTest::addColumn<QByteArray>("locations");  // empty: no location.txt
  QTest::addColumn<QByteArray>("level0");     // empty: no lev0.bmp
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("detailPart");

  const QByteArray valid = "0, 10, 10, 20, 20\r\nWell\r\n-1\r\n";
  const QByteArray map = QByteArray::fromStdString(SmallMap());
  QTest::newRow("no location list") << QByteArray() << map << "File not found"
                                    << "location.txt";
  QTest::newRow("level out of range")
      << QByteArray("7, 0, 0, 1, 1\r\nNowhere\r\n") << map << "Index out of range"
      << "location.txt, line 1";
  QTest::newRow("coordinate overflow")
      << QByteArray("0, 0, 0, 1, 1\r\nFine\r\n0, 1, 2, 40000, 4\r\nToo far\r\n") << map
      << "Overflow"
      << "location.txt, line 3";
  QTest::newRow("list ends inside a record")
      << QByteArray("0, 1, 2, 3, 4\r\n") << map << "Read past end of file"
      << "location.txt";
  QTest::newRow("no level 0 picture") << valid << QByteArray() << "File not found"
                                      << "lev0.bmp";
  QTest::newRow("level 0 is no picture")
      << valid << QByteArray("BM this is not a bitmap at all") << "Bad picture"
      << "lev0.bmp";
  QTest::newRow("level 0 is cut short")
      << valid << QByteArray::fromStdString(SmallMap()).left(200) << "Bad picture"
      << "lev0.bmp";
}

void StartUpFailureTest::startUpFailureIsReportedBeforeTheWindowShows() {
  QFETCH(QByteArray, locations);
  QFETCH(QByteArray, level0);
  QFETCH(QString, kind);
  QFETCH(QString, detailPart);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  if (!locations.isEmpty()) {
    QVERIFY(WriteBytes(folder.filePath("location.txt"), locations.toStdString()));
  }
  if (!level0.isEmpty()) {
    QVERIFY(WriteBytes(folder.filePath("lev0.bmp"), level0.toStdString()));
  }

  StartViewer(folder.path());
  const QString report = WaitForWindow(kReportTitle);
  QVERIFY2(!report.isEmpty(), viewer_.readAllStandardError().constData());
  // The report is up and the main window was never shown.
  QVERIFY(display_.Xdotool({"search", "--onlyvisible", "--name", kMainWindowTitle}).isNull());
  CloseReportAndCheck(report, kind, detailPart);
}

void StartUpFailureTest::failedLevelChoiceIsReported() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  QVERIFY(WriteBytes(folder.filePath("location.txt"), ""));
  for (const char* name : {"lev0.bmp", "lev1.bmp", "lev2.bmp", "lev3.bmp", "lev5.bmp"}) {
    QVERIFY(WriteBytes(folder.filePath(name), SmallMap()));
  }

  StartViewer(folder.path());
  const QString window = WaitForWindow(kMainWindowTitle);
  QVERIFY2(!window.isEmpty(), viewer_.readAllStandardError().constData());
  QVERIFY(display_.Xdotool({"search", "--onlyvisible", "--name", kReportTitle}).isNull());

  // Level menu by its access key, then down to "Level 4", whose picture is missing.
  QVERIFY(!display_.Xdotool({"windowfocus", window}).isNull());
  QVERIFY(
      !display_
           .Xdotool({"key", "--delay", "100", "alt+l", "Down", "Down", "Down", "Down", "Return"})
           .isNull());
  const QString report = WaitForWindow(kReportTitle);
  QVERIFY2(!report.isEmpty(), viewer_.readAllStandardError().constData());
  CloseReportAndCheck(report, "File not found", "lev4.bmp");
}

void StartUpFailureTest::lostDisplayIsReportedOnce_data() {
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

void StartUpFailureTest::lostDisplayIsReportedOnce() {
  QFETCH(QByteArray, locations);
  QFETCH(QString, window);
  QFETCH(QString, report);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  QVERIFY(WriteBytes(folder.filePath("location.txt"), locations.toStdString()));
  QVERIFY(WriteBytes(folder.filePath("lev0.bmp"), SmallMap()));
  // A display of the test's own, since it goes away.
  PrivateDisplay display;
  const QString failed = display.Start(kWaitMs);
  QVERIFY2(failed.isEmpty(), qPrintable(failed));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display.name());
  env.insert("QT_QPA_PLATFORM", "xcb");
  viewer_.setProcessEnvironment(env);
  viewer_.setWorkingDirectory(folder.path());
  viewer_.start(TOLVARN_VIEWER_BINARY, QStringList());
  QVERIFY2(viewer_.waitForStarted(kWaitMs), "tolvarn-viewer did not start");
  const QDeadlineTimer deadline(kWaitMs);
  while (display.Xdotool({"search", "--onlyvisible", "--name", window}).isEmpty() &&
         viewer_.state() == QProcess::Running && !deadline.hasExpired()) {
    QThread::msleep(50);
  }
  QVERIFY2(viewer_.state() == QProcess::Running, viewer_.readAllStandardError().constData());

  display.Stop();
  QVERIFY2(viewer_.waitForFinished(kWaitMs), "the viewer outlived its display");
  QCOMPARE(viewer_.exitStatus(), QProcess::NormalExit);
  QCOMPARE(viewer_.exitCode(), 1);
  const QStringList lines =
      QString::fromUtf8(viewer_.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  QVERIFY2(lines.size() == 1 && lines.front().startsWith(report), qPrintable(lines.join(" | ")));
}

QTEST_GUILESS_MAIN(StartUpFailureTest)

#include "start_up_failure_test.moc"
