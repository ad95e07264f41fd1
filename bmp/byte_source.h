#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "catalogue/input_file.h"

namespace tolvarn::bmp {

// Random access to the bytes of a picture, so that a decoder can read a large file in bands
// from several threads instead of holding all of it in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `out` with the bytes from `offset` on; the caller keeps offset + out.size() within
  // size(). Safe to call from several threads at once. Throws FatalError when reading fails.
  virtual void readAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

// Bytes already in memory; the caller keeps them alive.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  void readAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A regular file, opened for reading by the catalogue's one file-opening policy. `name` is
// how reports name the file: the name as the caller gave it.
class FileSource final : public ByteSource {
 public:
  // Throws FatalError: FileNotFound naming the folder looked in, CannotOpenFile with "not a
  // regular file" or the system's reason.
  FileSource(const std::filesystem::path& path, std::string name) : file_(path, std::move(name)) {}

  std::uint64_t size() const override { return file_.size(); }
  // Throws CannotOpenFile with the system's reason, or ReadPastEndOfFile when the file has
  // become shorter since it was opened.
  void readAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    file_.readAt(offset, out);
  }

 private:
  InputFile file_;
};

}  // namespace tolvarn::bmp
