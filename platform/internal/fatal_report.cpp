#include "platform/internal/fatal_report.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "catalogue/fatal_error.h"
#include "catalogue/report_line.h"
#include "platform/application.h"
#include "platform/internal/fatal_boundary.h"

namespace tolvarn::platform {

namespace {

// Enough for the report box and the window system's memory to draw it in.
constexpr std::size_t kReserveBytes = std::size_t{16} << 20;

struct ReportState {
  std::string title;
  // Failures on threads of the window system may be reported while the user-interface
  // thread reports its own.
  std::atomic<bool> inProgress = false;
  std::atomic<char*> reserve = nullptr;
  bool windowShown = false;
  // The advice for each kind that has one.
  std::map<ErrorKind, std::string> advice;
};

ReportState& State() {
  static ReportState state;
  return state;
}

void ReleaseReserve() { delete[] State().reserve.exchange(nullptr); }

[[noreturn]] void Report(const char* text) {
  ReleaseReserve();
  ReportState& state = State();
  const bool nested = state.inProgress.exchange(true);
  WriteReportLine(text);
  if (!nested) {
    try {
      ShowReportBox(state.title, text);
    } catch (...) {
      // The report line is out already; the program ends all the same.
    }
  }
  std::fflush(stdout);
  // Nothing of the failed program may run any more: no destructors, no exit handlers.
  std::_Exit(1);
}

}  // namespace

void SetUpReport(std::string title) {
  ReportState& state = State();
  state.title = std::move(title);
  if (state.reserve.load() == nullptr) {
    state.reserve = new (std::nothrow) char[kReserveBytes];
  }
}

void NoteWindowShown() { State().windowShown = true; }

void ReportText(const char* text) { Report(text); }

bool ReportInProgress() { return State().inProgress; }

void ReportOutOfMemory(const char* notification) {
  ReleaseReserve();
  try {
    const FatalError error(ErrorKind::OutOfMemory,
                           std::string("while handling the ") + notification + " notification");
    Report(error.what());
  } catch (const std::bad_alloc&) {
    Report(KindText(ErrorKind::OutOfMemory).data());
  }
}

void ReportFatal(const FatalError& error) {
  const ReportState& state = State();
  const auto advice = state.advice.find(error.kind());
  if (state.windowShown || advice == state.advice.end()) {
    Report(error.what());
  }
  std::string text;
  try {
    text = std::string(error.what()) + ".\n" + advice->second;
  } catch (const std::bad_alloc&) {
    Report(error.what());
  }
  Report(text.c_str());
}

void SetStartUpAdvice(ErrorKind kind, std::string advice) {
  State().advice[kind] = std::move(advice);
}

}  // namespace tolvarn::platform
