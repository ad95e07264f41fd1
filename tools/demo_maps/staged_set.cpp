/*
 * Builds a set of files out of sight and moves it into place at the end. The constructor makes a
 * staging folder, add writes each file into it, and commit renames either the whole folder or each
 * file to its final place. While staging_ holds a path the destructor deletes that folder; a
 * successful commit empties it. Each staged path is entered in SignalCleanup before it is created,
 * folder first, so that a signal in between still finds it. That table is shared by the whole
 * program, so only one set may be open at a time.
 */
#include "tools/demo_maps/staged_set.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <system_error>

#include "catalogue/utf8_path.h"
#include "tools/demo_maps/signal_cleanup.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tolvarn::demo {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path,
                       const std::string& reason) {
  throw std::runtime_error("cannot " + what + " " + Utf8FromPath(path) + ": " + reason);
}

std::string Reason(int error) { return std::generic_category().message(error); }

// The system's calls for a file that must not exist yet: a name already taken, even by a
// dangling link, fails instead of being opened.
#ifdef _WIN32
int OpenNew(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int CloseFile(int fd) { return _close(fd); }
#else
int OpenNew(const std::filesystem::path& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}
long WriteSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
int CloseFile(int fd) { return close(fd); }
#endif

// Writes all of the bytes into a new file; the system's error number, or 0.
int WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = OpenNew(path);
  if (fd < 0) {
    return errno;
  }
  int error = 0;
  for (std::size_t done = 0; done < bytes.size() && error == 0;) {
    const long wrote = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote == 0 || errno != EINTR) {
      error = wrote == 0 ? EIO : errno;
    }
  }
  if (CloseFile(fd) != 0 && error == 0) {
    error = errno;
  }
  return error;
}

// The folder as one name, without a trailing separator: "maps/" and "maps" alike.
std::filesystem::path Folder(const std::filesystem::path& dir) {
  // "maps/" normalises to a path that ends in a separator and has no filename; its parent_path is
  // the same folder without the separator. The staging name and the rename in commit need that
  // form.
  std::filesystem::path folder = std::filesystem::absolute(dir).lexically_normal();
  return folder.has_filename() ? folder : folder.parent_path();
}

}  // namespace

StagedSet::StagedSet(const std::filesystem::path& dir) : dir_(dir) {
  SignalCleanup::install();
  const std::filesystem::path folder = Folder(dir);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  newFolder_ = !std::filesystem::exists(status);
  if (!newFolder_ && !std::filesystem::is_directory(status)) {
    Fail("make the folder", dir, Reason(ENOTDIR));
  }
  if (newFolder_) {
    std::filesystem::create_directories(folder.parent_path(), error);
    if (error) {
      Fail("make the folder", dir, error.message());
    }
  }
  // Named after the folder, so that a leftover (after SIGKILL) shows what it was.
  const std::filesystem::path beside = newFolder_ ? folder.parent_path() : folder;
  // With the number 123, a new folder maps is staged as .maps.tolvarn-demo-maps-123.tmp in its
  // parent, an existing one as .tolvarn-demo-maps-123.tmp inside itself.
  std::string prefix = ".";
  if (newFolder_) {
    prefix += Utf8FromPath(folder.filename());
    prefix += '.';
  }
  std::random_device device;
  for (int attempt = 0;; ++attempt) {
    staging_ = beside / PathFromUtf8(prefix);
    staging_ += "tolvarn-demo-maps-" + std::to_string(device() % 1000000u) + ".tmp";
    SignalCleanup::add(staging_);
    if (std::filesystem::create_directory(staging_, error)) {
      return;
    }
    // This run did not make the folder, so a signal must not remove it. Clearing the whole table
    // loses nothing, as the staging folder is the set's first entry.
    SignalCleanup::clear();
    if (std::filesystem::exists(staging_) && attempt < 100) {
      continue;
    }
    // create_directory returns false without an error for a folder that already exists, so EEXIST
    // is given as the reason then.
    Fail(newFolder_ ? "make the folder" : "write into", dir,
         error ? error.message() : Reason(EEXIST));
  }
}

StagedSet::~StagedSet() {
  std::error_code ignored;
  // Empty after a successful commit, when nothing is left to delete. The signal table is cleared
  // only after the removal, so that the paths stay covered while it runs.
  if (!staging_.empty()) {
    std::filesystem::remove_all(staging_, ignored);
  }
  SignalCleanup::clear();
}

void StagedSet::add(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = staging_ / name;
  SignalCleanup::add(path);
  names_.push_back(name);
  if (const int error = WriteNewFile(path, bytes); error != 0) {
    Fail("write", dir_ / name, Reason(error));
  }
}

void StagedSet::commit() {
  std::error_code error;
  if (newFolder_) {
    // One rename moves the whole folder. From then on the paths in the signal table name nothing,
    // so a signal before clear() finds no file to remove.
    std::filesystem::rename(staging_, Folder(dir_), error);
    if (error) {
      Fail("make the folder", dir_, error.message());
    }
  } else {
    for (const std::string& name : names_) {
      std::filesystem::rename(staging_ / name, Folder(dir_) / name, error);
      if (error) {
        Fail("write", dir_ / name, error.message());
      }
    }
    std::filesystem::remove(staging_, error);
  }
  SignalCleanup::clear();
  staging_.clear();
}

}  // namespace tolvarn::demo
