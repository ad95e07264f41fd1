#pragma once

// A private X server for tests that run the real viewer, and xdotool to drive it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace tolvarn::testing {

class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay() { stop(); }

  // True where Xvfb and xdotool are installed.
  static bool available() {
    return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
           !QStandardPaths::findExecutable("xdotool").isEmpty();
  }

  // Starts Xvfb on a free display, which it picks itself and names on standard output
  // once it is ready. Returns what went wrong, or an empty string.
  QString start(int timeoutMs) {
    server_.start(
        QStandardPaths::findExecutable("Xvfb"),
        {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    if (!server_.waitForStarted(timeoutMs)) {
      return "Xvfb did not start";
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!server_.canReadLine() && !deadline.hasExpired()) {
      if (server_.state() != QProcess::Running) {
        return "Xvfb ended: " + QString::fromLocal8Bit(server_.readAllStandardError());
      }
      server_.waitForReadyRead(100);
    }
    const QByteArray line = server_.readLine().trimmed();
    if (line.isEmpty()) {
      return "Xvfb named no display";
    }
    name_ = ":" + QString::fromLatin1(line);
    return {};
  }

  void stop() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
      }
    }
  }

  // The display's name, such as ":7".
  const QString& name() const { return name_; }

  // The output of an X tool run on this display, or nothing when it failed or did not finish
  // within 5 seconds.
  std::optional<QByteArray> toolOutput(const QString& program, const QStringList& arguments) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(5000)) {
      tool.kill();
      tool.waitForFinished(1000);
      return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
      return std::nullopt;
    }
    return tool.readAllStandardOutput();
  }

  // xdotool's output, trimmed: an empty string when it printed nothing, a null one when it
  // failed or did not finish within 5 seconds.
  QString xdotool(const QStringList& arguments) const {
    const std::optional<QByteArray> output = toolOutput("xdotool", arguments);
    if (!output) {
      return {};
    }
    const QString out = QString::fromLocal8Bit(*output).trimmed();
    return out.isEmpty() ? QStringLiteral("") : out;
  }

 private:
  QProcess server_;
  QString name_;
};

}  // namespace tolvarn::testing
