// The definitions here hide the C library's: the program exports them (ENABLE_EXPORTS), so
// that the toolkit's and the font library's calls come here too, and each passes the call on
// to the definition it hides. They may run before main and on any thread, so everything they
// record is in fixed tables of atomics, constant-initialised.

#include "tests/platform_qt/environment_watch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Each thread start, thread join and end of a write takes the next moment; 0 is none.
std::atomic<unsigned> lastMoment{0};

// fetch_add returns the value before the addition, so the first moment is 1 and 0 stays free to
// mean none.
unsigned NextMoment() { return lastMoment.fetch_add(1) + 1; }

// One slot for each pthread_create call, in the order of the calls. A slot whose started is 0
// belongs to no running thread and is skipped by the check. The id may be compared only once known
// is set, because it is stored just before.
struct ThreadRecord {
  std::atomic<unsigned> started{0};
  std::atomic<unsigned> joined{0};
  std::atomic<bool> known{false};
  std::atomic<pthread_t> id{};
  std::atomic<bool> readEnvironment{false};
  std::atomic<bool> startedByQt{false};
};

// A write counts as the span from began to ended. The text in what is not atomic: it is filled in
// before ended is stored, and the check reads it only after it has seen a non-zero ended.
struct WriteRecord {
  std::atomic<unsigned> began{0};
  std::atomic<unsigned> ended{0};
  char what[96];
};

constexpr int kMostThreads = 1024;
constexpr int kMostWrites = 4096;
// Both counters go on rising past the size of their tables, so readers must cap them before they
// index.
std::array<ThreadRecord, kMostThreads> threads;
std::atomic<int> threadCount{0};
std::array<WriteRecord, kMostWrites> writes;
std::atomic<int> writeCount{0};

// This thread's record; none on the main thread and on threads started before the watch.
thread_local int currentThread = -1;

// RTLD_NEXT looks the name up in the objects loaded after this one, so it finds the hidden
// definition and not the one here, which would call itself for ever.
template <typename Function>
Function* Hidden(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// The flag is never cleared: a single read marks the thread as a reader for its whole life,
// including the time before that read.
void RecordRead() {
  if (currentThread >= 0) {
    threads[currentThread].readEnvironment.store(true);
  }
}

// Called after the real call has returned, with began taken before it, so the span encloses the
// change. Each caller claims a slot of its own, so concurrent writes do not mix. A call past the
// last slot is counted but not stored, and a long name is cut to fit.
void RecordWrite(const char* call, const char* name, std::size_t nameLength, unsigned began) {
  const int index = writeCount.fetch_add(1);
  if (index >= kMostWrites) {
    return;
  }
  WriteRecord& write = writes[index];
  std::snprintf(write.what, sizeof write.what, "%s %.*s", call, static_cast<int>(nameLength), name);
  write.began.store(began);
  write.ended.store(NextMoment());
}

// Lives on the heap because the new thread may read it after pthread_create has returned.
struct ThreadStart {
  void* (*routine)(void*);
  void* argument;
  int index;
};

void* RunRecorded(void* start) {
  // Copied and freed before the routine runs, since a routine that ends through pthread_exit never
  // comes back here.
  const ThreadStart own = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  currentThread = own.index;
  return own.routine(own.argument);
}

}  // namespace

extern "C" {

char* getenv(const char* name) noexcept {
  static auto* const hidden = Hidden<char*(const char*)>("getenv");
  RecordRead();
  return hidden(name);
}

char* secure_getenv(const char* name) noexcept {
  static auto* const hidden = Hidden<char*(const char*)>("secure_getenv");
  RecordRead();
  return hidden(name);
}

int setenv(const char* name, const char* value, int replace) noexcept {
  static auto* const hidden = Hidden<int(const char*, const char*, int)>("setenv");
  // The moment is taken before the real call and the result is not looked at, so a call that fails
  // or changes nothing is recorded as a write too.
  const unsigned began = NextMoment();
  const int result = hidden(name, value, replace);
  RecordWrite("setenv", name, std::strlen(name), began);
  return result;
}

int unsetenv(const char* name) noexcept {
  static auto* const hidden = Hidden<int(const char*)>("unsetenv");
  const unsigned began = NextMoment();
  const int result = hidden(name);
  RecordWrite("unsetenv", name, std::strlen(name), began);
  return result;
}

int putenv(char* assignment) noexcept {
  static auto* const hidden = Hidden<int(char*)>("putenv");
  const unsigned began = NextMoment();
  const int result = hidden(assignment);
  // Only the name is recorded: "LANG=C" has its "=" at 4, which gives "putenv LANG".
  RecordWrite("putenv", assignment, std::strcspn(assignment, "="), began);
  return result;
}

int clearenv() noexcept {
  static auto* const hidden = Hidden<int()>("clearenv");
  const unsigned began = NextMoment();
  const int result = hidden();
  RecordWrite("clearenv", "", 0, began);
  return result;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                   void* argument) noexcept {
  static auto* const hidden =
      Hidden<int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  const int index = threadCount.fetch_add(1);
  auto* start =
      index < kMostThreads ? new (std::nothrow) ThreadStart{routine, argument, index} : nullptr;
  // With the table full or no memory left, the thread still starts, but unrecorded: its
  // currentThread stays -1 and its reads are not noted.
  if (start == nullptr) {
    return hidden(thread, attributes, routine, argument);
  }
  ThreadRecord& record = threads[index];
  Dl_info routineFile{};
  // dladdr tells which loaded file holds the routine's address; it returns 0 when no file does,
  // and the thread then counts as the program's own.
  record.startedByQt.store(dladdr(reinterpret_cast<void*>(routine), &routineFile) != 0 &&
                           routineFile.dli_fname != nullptr &&
                           std::strstr(routineFile.dli_fname, "libQt6") != nullptr);
  // Stored before the thread exists, so nothing the thread does can come before its recorded
  // start.
  record.started.store(NextMoment());
  const int result = hidden(thread, attributes, RunRecorded, start);
  // RunRecorded never ran, so the argument is still owned here. Setting started back to 0 takes
  // the slot out of the check.
  if (result != 0) {
    delete start;
    record.started.store(0);
    return result;
  }
  record.id.store(*thread);
  record.known.store(true);
  return result;
}

int pthread_join(pthread_t thread, void** result) {
  static auto* const hidden = Hidden<int(pthread_t, void**)>("pthread_join");
  const int status = hidden(thread, result);
  if (status != 0) {
    return status;
  }
  // The latest thread of that id: the system gives an id again once its thread was joined.
  for (int i = std::min(threadCount.load(), kMostThreads) - 1; i >= 0; --i) {
    ThreadRecord& record = threads[i];
    if (record.known.load() && record.joined.load() == 0 && record.id.load() == thread) {
      // The moment is taken after the real join has returned, so a write that overlaps the
      // thread's last steps still counts as made while it ran.
      record.joined.store(NextMoment());
      break;
    }
  }
  return status;
}

}  // extern "C"

namespace tolvarn::testing {

std::vector<std::string> EnvironmentWritesWhileReadersRan() {
  std::vector<std::string> faults;
  const int recorded = std::min(writeCount.load(), kMostWrites);
  const int started = std::min(threadCount.load(), kMostThreads);
  for (int w = 0; w < recorded; ++w) {
    const WriteRecord& write = writes[w];
    for (int t = 0; t < started; ++t) {
      const ThreadRecord& thread = threads[t];
      const unsigned start = thread.started.load();
      const unsigned join = thread.joined.load();
      // The spans must overlap. For a thread from 3 to 8, a write from 1 to 2 ends too early and
      // one from 9 to 10 begins too late, but one from 4 to 5 is a fault. A join of 0 leaves the
      // thread's span open.
      if (thread.readEnvironment.load() && !thread.startedByQt.load() && start != 0 &&
          write.ended.load() > start && (join == 0 || write.began.load() < join)) {
        faults.push_back(std::string(write.what) + " while thread " + std::to_string(t + 1) +
                         " ran");
        // One fault per write is enough, so only the first matching thread is named.
        break;
      }
    }
  }
  // A full table is itself a fault, so that unchecked writes cannot pass as a good result.
  if (writeCount.load() > kMostWrites) {
    faults.push_back("more than " + std::to_string(kMostWrites) +
                     " writes to the environment: the rest were not checked");
  }
  return faults;
}

int ThreadsThatReadTheEnvironment() {
  int readers = 0;
  const int started = std::min(threadCount.load(), kMostThreads);
  for (int t = 0; t < started; ++t) {
    // Joined threads count as well. At 0, the check above had no thread to judge.
    readers += threads[t].readEnvironment.load() && !threads[t].startedByQt.load() ? 1 : 0;
  }
  return readers;
}

}  // namespace tolvarn::testing
