/*
 * Keeps a fixed table of paths that a signal handler walks to delete what the program had staged.
 * add and clear change the table in the normal flow and OnSignal only reads it; the array has a
 * fixed size because a handler must not allocate.
 */
#include "tools/demo_maps/signal_cleanup.h"

#include <csignal>
#include <cstddef>
#include <stdexcept>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tolvarn::demo {

namespace {

using Char = std::filesystem::path::value_type;

// A staged set takes one entry for its folder and one for each file: 8 with location.txt and six
// maps.
constexpr std::size_t kMostPaths = 16;
constexpr std::size_t kLongestPath = 4096;

// Written by the program only while no handler reads them: an entry is complete before the
// count takes it in.
Char paths[kMostPaths][kLongestPath];
volatile std::sig_atomic_t pathCount = 0;

// A file, else an empty folder; async-signal-safe calls only.
void Remove(const Char* path) {
#ifdef _WIN32
  if (::_wunlink(path) != 0) {
    ::_wrmdir(path);
  }
#else
  if (::unlink(path) != 0) {
    ::rmdir(path);
  }
#endif
}

extern "C" void OnSignal(int signal) {
  // Backwards, since the staging folder is added before its files and can be removed only once it
  // is empty.
  for (std::sig_atomic_t i = pathCount; i > 0; --i) {
    Remove(paths[i - 1]);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void SignalCleanup::install() {
  static const bool installed = [] {
    for (const int signal : {SIGINT, SIGTERM}) {
      std::signal(signal, OnSignal);
    }
#ifndef _WIN32
    std::signal(SIGHUP, OnSignal);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    return true;
  }();
  static_cast<void>(installed);
}

void SignalCleanup::add(const std::filesystem::path& path) {
  const std::filesystem::path::string_type& text = path.native();
  // The path must be shorter than kLongestPath to leave room for the terminator: 4095 characters
  // at most.
  if (pathCount == static_cast<std::sig_atomic_t>(kMostPaths) || text.size() >= kLongestPath) {
    throw std::runtime_error("cannot keep track of a temporary file: its name is too long");
  }
  Char* entry = paths[pathCount];
  text.copy(entry, text.size());
  entry[text.size()] = Char{};
  pathCount = pathCount + 1;
}

void SignalCleanup::clear() { pathCount = 0; }

}  // namespace tolvarn::demo
