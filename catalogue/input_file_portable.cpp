// Opening and reading files with the standard library alone, for systems without a part of
// their own: the type is checked before opening, and the threads take turns on one stream.

#include <fstream>
#include <mutex>

#include "catalogue/input_file.h"

namespace tolvarn {

struct InputFile::Handle {
  std::mutex mutex;
  std::ifstream in;
};

InputFile::InputFile(const std::filesystem::path& path, std::string name)
    : handle_(std::make_unique<Handle>()), name_(std::move(name)) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    ThrowNotFound(path, name_);
  }
  if (error) {
    ThrowCannotOpen(name_, error.message());
  }
  if (status.type() != std::filesystem::file_type::regular) {
    ThrowNotRegular(name_);
  }
  handle_->in.open(path, std::ios::binary);
  if (!handle_->in) {
    ThrowCannotOpen(name_, "the file cannot be opened for reading");
  }
  size_ = std::filesystem::file_size(path, error);
  if (error) {
    ThrowCannotOpen(name_, error.message());
  }
}

std::size_t InputFile::ReadUpTo(std::uint64_t offset, std::span<std::uint8_t> out,
                                std::error_code& error) const noexcept {
  std::lock_guard lock(handle_->mutex);
  handle_->in.clear();
  handle_->in.seekg(static_cast<std::streamoff>(offset));
  handle_->in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (handle_->in.bad()) {
    error = std::make_error_code(std::errc::io_error);
  }
  return static_cast<std::size_t>(handle_->in.gcount());
}

InputFile::~InputFile() = default;

}  // namespace tolvarn
