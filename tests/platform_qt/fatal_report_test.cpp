// The failure report: a child program fails inside each kind of notification (and outside
// them); the report box, standard error and the exit status are checked from outside.

#include <QProcess>
#include <QtTest>

// Each row runs the child in one mode. The first slot supplies the expected report and output
// lines, and the second starts the process and compares them.
class FatalReportTest : public QObject {
  Q_OBJECT

 private slots:
  void failureIsReportedAndEndsTheProgram_data();
  void failureIsReportedAndEndsTheProgram();
};

void FatalReportTest::failureIsReportedAndEndsTheProgram_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("report");  // the box's text; standard error has it on one line
  QTest::addColumn<bool>("boxShown");
  QTest::addColumn<bool>("windowVisible");
  QTest::addColumn<QStringList>("reached");
  QTest::addColumn<QStringList>("notReached");

  // The child prints the first line only if control returns past the step that failed, and the
  // second only if five seconds pass without a failure ending it.
  const QStringList never = {"after the failing step", "no failure"};
  // The load handler fails before the window is up, so window-visible is 0 and "shown" is never
  // printed. The start-up advice follows the message after a full stop and a line break.
  QTest::newRow("start-up, in the load notification")
      << "load"
      << "File not found: location.txt in the working folder.\nStart it in the folder of the maps."
      << true << false << QStringList{} << QStringList{"shown", "size notification", "no failure"};
  QTest::newRow("start-up, another kind with advice of its own")
      << "load-bad-picture"
      << "Bad picture: lev0.bmp: not a bitmap.\nSave the level as a BMP picture." << true << false
      << QStringList{} << QStringList{"shown", "size notification", "no failure"};
  QTest::newRow("file not found once the window was shown: no start-up advice")
      << "not-found-later"
      << "File not found: lev1.bmp: there is no such file in /maps" << true << true
      << QStringList{"shown"} << never;
  QTest::newRow("change notification nested in the size notification")
      << "nested"
      << "Bad picture: lev3.bmp: not a bitmap\nread at offset 0" << true << true
      << QStringList{"layout begins"} << never;
  QTest::newRow("memory runs out in a change notification")
      << "memory"
      << "Out of memory: while handling the change notification" << true << true
      << QStringList{"layout begins"} << never;
  // The child triggers item 1 and its handler marks item 1 + 5 = 6, while the array holds only
  // items 0 and 1.
  QTest::newRow("menu click") << "click"
                              << "Index out of range: menu item 6 is outside 0 to 1" << true << true
                              << QStringList{"shown"} << never;
  // The press lands at inner point (10, 10), and std::to_string writes the float 10 with six
  // decimals.
  QTest::newRow("mouse press") << "mouse"
                               << "Overflow: map x 10.000000" << true << true
                               << QStringList{"shown"} << never;
  QTest::newRow("notifications that arrive while the report is open")
      << "during-report"
      << "Bad picture: lev1.bmp: not a bitmap" << true << true
      << QStringList{"shown", "notifications sent during the report"}
      << QStringList{"a handler ran during the report", "no failure"};
  QTest::newRow("reported from main") << "main"
                                      << "Read past end of file: location.txt, line 3" << true
                                      << true << QStringList{"shown"} << QStringList{"no failure"};
  QTest::newRow("before the toolkit starts: standard error only")
      << "before-application"
      << "Cannot open file: location.txt: access denied" << false << false << QStringList{}
      << QStringList{"shown", "no failure"};
}

void FatalReportTest::failureIsReportedAndEndsTheProgram() {
  QFETCH(QString, mode);
  QFETCH(QString, report);
  QFETCH(bool, boxShown);
  QFETCH(bool, windowVisible);
  QFETCH(QStringList, reached);
  QFETCH(QStringList, notReached);

  QProcess child;
  // The child gets exactly the environment set here, so the change is made to a copy of the
  // current one. The offscreen platform needs no display.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(environment);
  child.start(TOLVARN_FATAL_CHILD, {mode});
  QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
  // Well beyond the child's own five-second limit, so running out of time here means that it
  // hangs. It is then killed and waited for, so that no process stays behind.
  if (!child.waitForFinished(30000)) {
    child.kill();
    child.waitForFinished();
    QFAIL("the child did not end within 30 seconds: the report box was not closed");
  }
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  const QString err = QString::fromUtf8(child.readAllStandardError());
  // Checked before the exit code, which means nothing after a crash. An exception that escaped and
  // aborted the child would show up here.
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(child.exitCode(), 1);

  QString oneLine = report;
  oneLine.replace('\n', ' ');
  // An exact match, so any other output on standard error fails the test too. A line break in the
  // report becomes a space: "not a bitmap read at offset 0".
  QCOMPARE(err, oneLine + "\n");

  const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
  // The child prints a line break as a backslash and an n, which keeps each report on one output
  // line for the split above.
  QString escaped = report;
  escaped.replace('\n', "\\n");
  const QString box = QString(
                          "report|Tolvarn teleport location tool|%1|critical=1|buttons=1|"
                          "modal=1|window-visible=%2")
                          .arg(escaped)
                          .arg(windowVisible ? 1 : 0);
  QCOMPARE(lines.count(box), boxShown ? 1 : 0);
  // Ctrl+C copied the whole report, title and text exactly as shown.
  const QString rule = "---------------------------\\r\\n";
  // The breaks around the rules are escaped CR LF pairs, while a break within the report stays a
  // lone escaped LF.
  const QString copied = "copied|" + rule + "Tolvarn teleport location tool\\r\\n" + rule +
                         escaped + "\\r\\n" + rule + "OK   \\r\\n" + rule;
  QCOMPARE(lines.count(copied), boxShown ? 1 : 0);
  // Counts report lines whatever they say, so a second box with a different text is caught as
  // well.
  QCOMPARE(lines.filter(QRegularExpression("^report\\|")).size(), boxShown ? 1 : 0);
  for (const QString& line : reached) {
    QVERIFY2(lines.contains(line), qPrintable("missing \"" + line + "\" in:\n" + out));
  }
  // These lines are looked for in the complete output of a finished child, so a late handler
  // cannot slip by.
  for (const QString& line : notReached) {
    QVERIFY2(!lines.contains(line), qPrintable("ran on to \"" + line + "\":\n" + out));
  }
}

QTEST_MAIN(FatalReportTest)
#include "fatal_report_test.moc"
