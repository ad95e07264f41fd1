// Hostile files and a hostile environment, through the real programs: the viewer on a
// private X server and tolvarn-locations, each as a child process in a folder of its own.
// Every case must end in the report of the right kind, naming the file, with exit status 1;
// a generous deadline only turns a hang into a failure. A second test traces the viewer's
// system calls: started in a fresh home without a session bus or a runtime folder, it must
// create no file, no folder and start no other program.

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmp/usable_cores.h"
#include "tests/bmp/bmp_builder.h"
#include "tests/viewer/map_files.h"
#include "tests/viewer/private_display.h"

namespace {

using tolvarn::testing::EncodeMap;
using tolvarn::testing::PrivateDisplay;
using tolvarn::testing::WriteBytes;
using namespace std::string_literals;

const QString kReportTitle = QStringLiteral("^Tolvarn teleport location tool$");
const QString kMainWindowTitle = QStringLiteral("example\\.org/tolvarn");
constexpr int kStartMs = 30000;
// Far beyond any honest run, sanitizer builds included: it only turns a hang into a failure.
constexpr int kHangGuardMs = 60000;
// How long strace may take to end after the viewer: it ends as soon as its last tracee does.
constexpr int kLeftoverGraceMs = 5000;

enum class Program { Viewer, LocationTool };
// Whether the report box is to appear: not where the window system cannot start, and
// either way where memory runs out at a point that depends on the machine.
enum class Box { Shown, None, Either };

struct Limits {
  rlim_t addressSpaceKiB = 0;  // 0: unlimited
  rlim_t openFiles = 0;        // 0: as inherited
  rlim_t dataKiB = 0;          // 0: unlimited
  bool oneProcessor = false;   // the viewer may use the first processor it may use now
  rlim_t stackKiB = 0;         // soft and hard, as `ulimit -s` sets them; 0: as inherited
  rlim_t softStackKiB = 0;     // the soft limit alone; 0: as inherited
};

struct HostileCase {
  const char* name;
  std::vector<Program> programs;
  std::function<bool(const QDir&)> makeFiles;
  const char* kind;
  // What the report names: the file, the variable that chose the display or the reason;
  // empty where the failing step depends on the machine.
  const char* names;
  Box box = Box::Shown;
  Limits limits{};
  std::vector<const char*> unset{};
  // The limit is too tight only for the threads the viewer starts where it may use several
  // processors; on one it starts fewer and may fit, and then runs as it should.
  bool limitNeedsSeveralProcessors = false;
  // The fault is found before the main window shows, so the window never shows.
  bool windowNeverShows = false;
};

std::string SmallMap() {
  return EncodeMap(64, 48, [](int, int) { return 0x336699u; });
}

// A level 0 as large as the view assumes, whose decoded pixels alone take 64 MiB.
std::string FullSizeMap() {
  return EncodeMap(4096, 4096, [](int x, int y) { return static_cast<std::uint32_t>(x ^ y); });
}

bool Write(const QDir& folder, const char* name, const std::string& bytes) {
  return WriteBytes(folder.filePath(QString::fromLatin1(name)), bytes);
}

bool WithSmallMap(const QDir& folder) { return Write(folder, "lev0.bmp", SmallMap()); }

bool ValidFiles(const QDir& folder) {
  return Write(folder, "location.txt", "0, 10, 10, 20, 20\r\nWell\r\n-1\r\n") &&
         WithSmallMap(folder);
}

bool WithFullSizeMap(const QDir& folder) {
  return Write(folder, "location.txt", "") && Write(folder, "lev0.bmp", FullSizeMap());
}

// A location list whose first record is followed by `record`, from line 3 on.
std::function<bool(const QDir&)> ListWith(std::string record) {
  return [record](const QDir& folder) {
    return Write(folder, "location.txt", "0, 1, 2, 3, 4\r\nFirst\r\n" + record) &&
           WithSmallMap(folder);
  };
}

// A 1 by 1 run-length picture whose file, sparse, runs to 2 GiB of zeros: two line ends, the
// second past the only row. The whole file read at once would take 2 GiB.
bool WithSparseRunLengthMap(const QDir& folder) {
  constexpr qint64 kFileBytes = qint64{2} << 30;
  const auto u16 = [](std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
  };
  const auto u32 = [&](std::string& out, std::uint32_t v) {
    u16(out, v & 0xffff);
    u16(out, v >> 16);
  };
  std::string header = "BM";
  u32(header, static_cast<std::uint32_t>(kFileBytes));
  u32(header, 0);
  u32(header, 14 + 40 + 4);  // pixel data after the headers and one palette entry
  for (const std::uint32_t field : {40u, 1u, 1u}) {  // header size, width, height
    u32(header, field);
  }
  u16(header, 1);                                                     // planes
  u16(header, 8);                                                     // bits per pixel
  for (const std::uint32_t field : {1u, 0u, 2835u, 2835u, 1u, 0u}) {  // RLE8, ..., 1 colour
    u32(header, field);
  }
  u32(header, 0x00ff0000);
  QFile file(folder.filePath("lev0.bmp"));
  return Write(folder, "location.txt", "") && Write(folder, "lev0.bmp", header) &&
         file.resize(kFileBytes);
}

// A list whose second name, sparse, runs to 2 GiB of zeros, followed by a level out of
// range. The whole name held in memory would take 2 GiB.
bool WithSparseName(const QDir& folder) {
  constexpr qint64 kNameBytes = qint64{2} << 30;
  const std::string head = "0, 1, 2, 3, 4\r\nFirst\r\n0, 1, 2, 3, 4\r\n";
  QFile file(folder.filePath("location.txt"));
  if (!Write(folder, "location.txt", head) || !file.resize(head.size() + kNameBytes) ||
      !file.open(QIODevice::Append)) {
    return false;
  }
  const QByteArray tail("\r\n9, 0, 0, 1, 1\r\nX\r\n");
  return file.write(tail) == tail.size() && WithSmallMap(folder);
}

// As many names as a list holds, each as long as the table keeps and three bytes a letter
// in UTF-8 (the euro sign): some 18 MB in all.
bool WithFullLengthNames(const QDir& folder) {
  std::string bytes;
  for (int i = 0; i < 6000; ++i) {
    bytes += std::to_string(i % 6) + ",0,0,9,9\r\n" + std::string(1024, '\x80') + "\r\n";
  }
  return Write(folder, "location.txt", bytes) && WithSmallMap(folder);
}

// A tall 8-bit picture with a palette of 16 colours, one of whose pixels, at the left end of
// the picture's bottom row (the file's first), far below the first view, indexes past it.
bool WithBadIndexInTheBottomRow(const QDir& folder) {
  tolvarn::bmp::fixtures::BmpFields fields;
  fields.width = 64;
  fields.height = 3000;
  fields.bitCount = 8;
  fields.colorsUsed = 16;
  fields.palette.assign(16, 0x336699u);
  fields.pixels.assign(static_cast<std::size_t>(fields.width) * fields.height, '\x03');
  fields.pixels[0] = '\x10';
  return Write(folder, "location.txt", "") &&
         Write(folder, "lev0.bmp", tolvarn::bmp::fixtures::BuildBmp(fields));
}

// location.txt as a link to a file that is not a regular one.
std::function<bool(const QDir&)> ListLinkedTo(const char* target) {
  return [target](const QDir& folder) {
    return QFile::link(QString::fromLatin1(target), folder.filePath("location.txt")) &&
           WithSmallMap(folder);
  };
}

const std::vector<HostileCase>& Cases() {
  static const std::vector<HostileCase> cases = {
      {"location list is a FIFO",
       {Program::Viewer, Program::LocationTool},
       [](const QDir& folder) {
         return mkfifo(QFile::encodeName(folder.filePath("location.txt")).constData(), 0600) == 0 &&
                WithSmallMap(folder);
       },
       "Cannot open file",
       "location.txt"},
      {"location list is /dev/zero",
       {Program::Viewer, Program::LocationTool},
       ListLinkedTo("/dev/zero"),
       "Cannot open file",
       "location.txt"},
      {"location list is /dev/null",
       {Program::Viewer, Program::LocationTool},
       ListLinkedTo("/dev/null"),
       "Cannot open file",
       "location.txt"},
      {"10 MB digit field",
       {Program::Viewer, Program::LocationTool},
       ListWith("0, 1, 2, " + std::string(10'000'000, '7') + ", 4\r\nLong\r\n"),
       "Overflow",
       "location.txt"},
      {"NUL and ESC in a number field",
       {Program::Viewer, Program::LocationTool},
       ListWith("0, 1, 2, 3\0\x1b[2J\x1b]0;owned\x07, 4\r\nX\r\n"s),
       "Type mismatch",
       "location.txt"},
      {"long name, then a level out of range",
       {Program::Viewer, Program::LocationTool},
       ListWith("0, 1, 2, 3, 4\r\n" + std::string(20'000'000, 'N') + "\r\n9, 0, 0, 1, 1\r\nX\r\n"),
       "Index out of range",
       "location.txt"},
      {"sparse 2 GiB name, then a level out of range",
       {Program::Viewer, Program::LocationTool},
       WithSparseName,
       "Index out of range",
       "location.txt, line 5",
       Box::Shown,
       {0, 0, 1000000}},
      // The report names where the list was when memory ran out.
      {"8000 KiB of data for a list of full-length names",
       {Program::LocationTool},
       WithFullLengthNames,
       "Out of memory",
       "location.txt, line ",
       Box::None,
       {0, 0, 8000}},
      {"sparse 2 GiB run-length picture",
       {Program::Viewer},
       WithSparseRunLengthMap,
       "Bad picture",
       "lev0.bmp",
       Box::Shown,
       {0, 0, 1000000}},
      {"colour index past the palette in the map's bottom row",
       {Program::Viewer},
       WithBadIndexInTheBottomRow,
       "Bad picture",
       "lev0.bmp: the pixel at 0, 2999 has colour index 16",
       Box::Shown,
       // On one processor the viewer decodes level 0 itself, not ahead on another thread.
       {0, 0, 0, true},
       {},
       false,
       true},
      {"no display",
       {Program::Viewer},
       ValidFiles,
       "No display",
       "DISPLAY",
       Box::None,
       {},
       {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}},
      {"too few file descriptors",
       {Program::Viewer},
       ValidFiles,
       "Cannot open file",
       "Too many open files",
       Box::Either,
       {0, 8},
       {},
       true},
      // Enough for everything but the toolkit's own threads, which used to say so on lines
      // of their own before the report.
      {"15 file descriptors",
       {Program::Viewer},
       ValidFiles,
       "Cannot open file",
       "Too many open files",
       Box::None,
       {0, 15}},
      // The window system cannot even start.
      {"address space of 100000 KiB",
       {Program::Viewer},
       ValidFiles,
       "Out of memory",
       "",
       Box::None,
       {100000, 0}},
      // Level 0 cannot be decoded, or the window system runs out while it shows the window.
      // Not much more: at 300000 KiB the viewer now and then fit, where its threads' memory
      // arenas came out fewer or better placed, and then ran on without a report.
      {"address space of 250000 KiB, full-size map",
       {Program::Viewer},
       WithFullSizeMap,
       "Out of memory",
       "",
       Box::Either,
       {250000, 0},
       {},
       true},
      // The font library overflowed a stack this small, on the main thread or its own.
      {"stack limit of 64 KiB",
       {Program::Viewer},
       ValidFiles,
       "Out of memory",
       "stack limit (ulimit -s) of 64 KiB",
       Box::None,
       {.stackKiB = 64}},
      // A soft limit that may be raised: the viewer starts again with a stack of its size
      // and gets as far as the report box.
      {"soft stack limit of 64 KiB",
       {Program::Viewer},
       ListWith("7, 0, 0, 1, 1\r\nNowhere\r\n"),
       "Index out of range",
       "location.txt, line 3",
       Box::Shown,
       {.softStackKiB = 64}},
      // Tight enough that the font library, set up beside the map's decoding, used to crash.
      {"address space of 200000 KiB, full-size map",
       {Program::Viewer},
       WithFullSizeMap,
       "Out of memory",
       "",
       Box::Either,
       {200000, 0},
       {},
       true},
  };
  return cases;
}

// Ends the processes that `tracer` traces, each by its id, and names them.
QStringList EndProcessesTracedBy(qint64 tracer) {
  QStringList ended;
  const QByteArray tracedBy = "\nTracerPid:\t" + QByteArray::number(tracer) + "\n";
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isProcess = false;
    const qint64 id = entry.toLongLong(&isProcess);
    QFile status("/proc/" + entry + "/status");
    if (!isProcess || !status.open(QIODevice::ReadOnly) || !status.readAll().contains(tracedBy)) {
      continue;
    }
    QFile command("/proc/" + entry + "/cmdline");
    QByteArray line = command.open(QIODevice::ReadOnly) ? command.readAll() : QByteArray();
    ended << entry + " " + QString::fromLocal8Bit(line.replace('\0', ' ').trimmed());
    ::kill(static_cast<pid_t>(id), SIGKILL);
  }
  return ended;
}

// A line of standard error holds a control character where a file's bytes reached the
// terminal unescaped.
bool HasControlCharacter(const QByteArray& line) {
  for (const char c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return true;
    }
  }
  return false;
}

}  // namespace

class HostileInputTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void hostileCaseEndsInItsReport_data();
  void hostileCaseEndsInItsReport();
  void viewerWritesNoFile();

 private:
  bool windowShows(const QString& title, QString* id = nullptr);
  void start(QProcess& process, const QString& program, const QStringList& arguments,
             const QString& folder, const QProcessEnvironment& env, Limits limits);
  QProcessEnvironment viewerEnvironment() const;

  PrivateDisplay display_;
  QProcess child_;
};

void HostileInputTest::initTestCase() {
  if (!PrivateDisplay::available()) {
    QSKIP("needs Xvfb and xdotool (scripts/bootstrap installs them)");
  }
  const QString failed = display_.start(kStartMs);
  QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void HostileInputTest::cleanup() {
  if (child_.state() != QProcess::NotRunning) {
    child_.kill();
    child_.waitForFinished(5000);
  }
}

bool HostileInputTest::windowShows(const QString& title, QString* id) {
  const QString found = display_.xdotool({"search", "--onlyvisible", "--name", title});
  if (found.isEmpty()) {
    return false;
  }
  if (id != nullptr) {
    *id = found.split('\n').first();
  }
  return true;
}

QProcessEnvironment HostileInputTest::viewerEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_.name());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("WAYLAND_DISPLAY");
  return env;
}

void HostileInputTest::start(QProcess& process, const QString& program,
                             const QStringList& arguments, const QString& folder,
                             const QProcessEnvironment& env, Limits limits) {
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(folder);
  cpu_set_t processors;
  CPU_ZERO(&processors);
  QVERIFY(sched_getaffinity(0, sizeof processors, &processors) == 0);
  int first = 0;
  while (!CPU_ISSET(first, &processors)) {
    ++first;
  }
  CPU_ZERO(&processors);
  CPU_SET(first, &processors);
  // Runs in the child between fork and exec: only the limits, nothing that allocates.
  process.setChildProcessModifier([limits, processors] {
    if (limits.oneProcessor) {
      sched_setaffinity(0, sizeof processors, &processors);
    }
    if (limits.addressSpaceKiB != 0) {
      const rlimit space{limits.addressSpaceKiB * 1024, limits.addressSpaceKiB * 1024};
      setrlimit(RLIMIT_AS, &space);
    }
    if (limits.openFiles != 0) {
      const rlimit files{limits.openFiles, limits.openFiles};
      setrlimit(RLIMIT_NOFILE, &files);
    }
    if (limits.dataKiB != 0) {
      const rlimit data{limits.dataKiB * 1024, limits.dataKiB * 1024};
      setrlimit(RLIMIT_DATA, &data);
    }
    if (limits.stackKiB != 0) {
      const rlimit stack{limits.stackKiB * 1024, limits.stackKiB * 1024};
      setrlimit(RLIMIT_STACK, &stack);
    }
    if (limits.softStackKiB != 0) {
      rlimit stack{};
      getrlimit(RLIMIT_STACK, &stack);
      stack.rlim_cur = limits.softStackKiB * 1024;
      setrlimit(RLIMIT_STACK, &stack);
    }
  });
  process.start(program, arguments);
  QVERIFY2(process.waitForStarted(kStartMs), qPrintable(program + " did not start"));
}

void HostileInputTest::hostileCaseEndsInItsReport_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("program");
  const std::vector<HostileCase>& cases = Cases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (const Program program : cases[i].programs) {
      const char* who = program == Program::Viewer ? "viewer" : "locations";
      QTest::addRow("%s: %s", who, cases[i].name)
          << static_cast<int>(i) << static_cast<int>(program);
    }
  }
}

void HostileInputTest::hostileCaseEndsInItsReport() {
  QFETCH(int, index);
  QFETCH(int, program);
  const HostileCase& hostile = Cases()[static_cast<std::size_t>(index)];
  const bool viewer = static_cast<Program>(program) == Program::Viewer;
#if defined(TOLVARN_SANITIZED_BUILD)
  if (hostile.limits.addressSpaceKiB != 0 || hostile.limits.dataKiB != 0) {
    QSKIP("the sanitizers reserve far more address space than any limit here allows");
  }
  if (hostile.limits.openFiles != 0) {
    QSKIP("the sanitizers test memory through a pipe, and report false faults without one");
  }
#endif
  if (hostile.limitNeedsSeveralProcessors && tolvarn::bmp::UsableCores() < 2) {
    QSKIP(
        "this process may use one processor only, where the viewer starts fewer threads "
        "and may fit in this limit");
  }
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  QVERIFY(hostile.makeFiles(QDir(folder.path())));

  QProcessEnvironment env = viewer ? viewerEnvironment() : QProcessEnvironment::systemEnvironment();
  for (const char* name : hostile.unset) {
    env.remove(QString::fromLatin1(name));
  }
  start(child_, viewer ? TOLVARN_VIEWER_BINARY : TOLVARN_LOCATIONS_BINARY,
        viewer ? QStringList() : QStringList{"check"}, folder.path(), env, hostile.limits);
  if (QTest::currentTestFailed()) {
    return;
  }

  bool boxShown = false;
  bool windowShown = false;
  const QDeadlineTimer deadline(kHangGuardMs);
  while (child_.state() == QProcess::Running && !deadline.hasExpired()) {
    QString box;
    windowShown = windowShown || (viewer && windowShows(kMainWindowTitle, nullptr));
    if (viewer && !boxShown && windowShows(kReportTitle, &box)) {
      boxShown = true;
      QVERIFY(!display_.xdotool({"windowfocus", box}).isNull());
      QVERIFY(!display_.xdotool({"key", "--clearmodifiers", "Return"}).isNull());
    }
    child_.waitForFinished(50);
  }
  QVERIFY2(child_.state() == QProcess::NotRunning,
           qPrintable(QString("still running after %1 s").arg(kHangGuardMs / 1000)));
  const QByteArray errors = child_.readAllStandardError();
  QVERIFY2(child_.exitStatus() == QProcess::NormalExit, errors.constData());
  QCOMPARE(child_.exitCode(), 1);
  if (viewer && hostile.box != Box::Either) {
    QCOMPARE(boxShown, hostile.box == Box::Shown);
  }
  if (hostile.windowNeverShows) {
    QVERIFY2(!windowShown, "the main window showed before the report");
  }

  // The report is the only line: it starts with the kind and names what failed, with no
  // word of the toolkit's beside it; no file's bytes reach the terminal.
  QList<QByteArray> reports;
  for (const QByteArray& line : errors.split('\n')) {
    if (!line.isEmpty()) {
      reports << line;
    }
  }
  QVERIFY2(reports.size() == 1 && reports.front().startsWith(QByteArray(hostile.kind) + ": "),
           errors.left(2000).constData());
  QVERIFY2(reports.front().contains(hostile.names), reports.front().left(2000).constData());
  QVERIFY2(!HasControlCharacter(reports.front()), reports.front().left(2000).toHex().constData());
  QVERIFY2(!errors.contains("Reinstalling"), errors.left(2000).constData());
}

void HostileInputTest::viewerWritesNoFile() {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) {
    QSKIP("needs strace (scripts/bootstrap installs it)");
  }
  QTemporaryDir work;
  QVERIFY(work.isValid());
  QDir root(work.path());
  QVERIFY(root.mkdir("maps") && root.mkdir("home"));
  QVERIFY(ValidFiles(QDir(root.filePath("maps"))));
  const QString trace = root.filePath("trace.log");

  QProcessEnvironment env = viewerEnvironment();
  env.insert("HOME", root.filePath("home"));
  for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                           "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
    env.remove(name);
  }
  start(child_, strace,
        {"-f", "-qq", "-o", trace, "-e",
         "trace=open,openat,openat2,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,"
         "symlink,symlinkat,execve",
         TOLVARN_VIEWER_BINARY},
        root.filePath("maps"), env, {});
  if (QTest::currentTestFailed()) {
    return;
  }
  // Up to its main window, then through the Level menu and back: by then the viewer has
  // connected to whatever it connects to.
  QString window;
  const QDeadlineTimer deadline(kHangGuardMs);
  while (!windowShows(kMainWindowTitle, &window) && child_.state() == QProcess::Running &&
         !deadline.hasExpired()) {
    QThread::msleep(50);
  }
  QVERIFY2(!window.isEmpty(), child_.readAllStandardError().constData());
  QVERIFY(!display_.xdotool({"windowfocus", window}).isNull());
  QVERIFY(!display_.xdotool({"key", "--delay", "100", "alt+l", "Escape", "Escape"}).isNull());
  // strace leaves its tracee running when it is itself told to end; the viewer is its child.
  QFile children(QString("/proc/%1/task/%1/children").arg(child_.processId()));
  QVERIFY(children.open(QIODevice::ReadOnly));
  const qint64 viewerId = children.readAll().trimmed().toLongLong();
  QVERIFY(viewerId > 0);
  QCOMPARE(::kill(static_cast<pid_t>(viewerId), SIGTERM), 0);
  // strace ends with the last process it traces; one still traced was started by the
  // viewer and outlives it.
  if (!child_.waitForFinished(kLeftoverGraceMs)) {
    const QStringList leftovers = EndProcessesTracedBy(child_.processId());
    QVERIFY(child_.waitForFinished(kHangGuardMs));
    QVERIFY2(leftovers.isEmpty(), qPrintable("left running: " + leftovers.join("; ")));
  }

  QFile log(trace);
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QByteArray calls = log.readAll();
  if (!calls.contains("execve(")) {
    QSKIP(qPrintable("strace cannot trace here: " + child_.readAllStandardError()));
  }
  // No call creates or writes a path outside /dev and /proc; the viewer's own exec is the
  // only program started.
  const QRegularExpression opensToWrite(QStringLiteral(
      R"re(\b(?:open|openat|openat2)\([^"]*"([^"]*)".*\b(?:O_WRONLY|O_RDWR|O_CREAT)\b)re"));
  const QRegularExpression creates(QStringLiteral(
      R"re(\b(?:creat|mkdir|mkdirat|rename|renameat|renameat2|link|linkat|symlink|symlinkat)\([^"]*"([^"]*)")re"));
  const QRegularExpression execs(QStringLiteral(R"re(\bexecve\()re"));
  QStringList found;
  int programs = 0;
  for (const QByteArray& raw : calls.split('\n')) {
    const QString line = QString::fromUtf8(raw);
    for (const QRegularExpression* call : {&opensToWrite, &creates}) {
      const QRegularExpressionMatch match = call->match(line);
      if (match.hasMatch() && !match.captured(1).startsWith(QStringLiteral("/dev/")) &&
          !match.captured(1).startsWith(QStringLiteral("/proc/"))) {
        found << line;
      }
    }
    if (line.contains(execs) && ++programs > 1) {
      found << line;
    }
  }
  QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
  QVERIFY(
      QDir(root.filePath("home")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

QTEST_GUILESS_MAIN(HostileInputTest)

#include "hostile_input_test.moc"
