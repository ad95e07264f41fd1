#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace tolvarn {

// A regular file opened for reading: the one way the program opens the files it reads.
// Anything else at the path (a folder, a named pipe, a device, a socket) is refused before a
// byte of it is read, so that no read waits on a writer or runs on without end. A symbolic
// link to a regular file is followed.
class InputFile {
 public:
  // `name` is how reports name the file: the name as the caller gave it. Throws FatalError:
  // FileNotFound naming the folder looked in, or CannotOpenFile with "not a regular file" or
  // the system's reason.
  InputFile(const std::filesystem::path& path, std::string name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& name() const { return name_; }
  // The size when the file was opened.
  std::uint64_t size() const { return size_; }

  // Reads from `offset` on into `out`, stopping early only at the end of the file; returns
  // the bytes read. A failed read sets `error` and returns what it had. Safe to call from
  // several threads at once.
  std::size_t readUpTo(std::uint64_t offset, std::span<std::uint8_t> out,
                       std::error_code& error) const noexcept;

  // Fills `out` from `offset` on. Throws FatalError: CannotOpenFile with the system's reason,
  // or ReadPastEndOfFile when the file has become shorter since it was opened.
  void readAt(std::uint64_t offset, std::span<std::uint8_t> out) const;

 private:
  [[noreturn]] static void throwNotFound(const std::filesystem::path& path,
                                         const std::string& name);
  [[noreturn]] static void throwCannotOpen(const std::string& name, const std::string& reason);
  [[noreturn]] static void throwNotRegular(const std::string& name);

  // The system's handle; each system's part of this class defines it.
  struct Handle;
  std::unique_ptr<Handle> handle_;
  std::string name_;
  std::uint64_t size_ = 0;
};

}  // namespace tolvarn
