#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvarn::demo {

// A set of files written into a folder as one. Every file is written whole into a staging
// folder first, and only when all of them are written are they moved in, so that a failure
// (a full disk, a file size limit, no memory, SIGINT or SIGTERM) leaves the folder as it
// was. A folder that does not exist yet is staged beside it, in its parent, and moved into
// place whole; an existing one is staged in a hidden folder inside it, on its own file
// system, and its files are replaced one by one. Whatever is left of the staging folder is
// removed when the set is dropped, and by the signal that ends the program.
class StagedSet {
 public:
  // Makes the staging folder for dir, and dir's missing parent folders. Throws
  // std::runtime_error saying what failed and why.
  explicit StagedSet(const std::filesystem::path& dir);
  ~StagedSet();
  StagedSet(const StagedSet&) = delete;
  StagedSet& operator=(const StagedSet&) = delete;

  // Writes one file of the set into the staging folder. Throws std::runtime_error naming
  // the file in dir and the system's reason.
  void add(const std::string& name, std::string_view bytes);
  // Moves every file into dir, in the order added. Throws std::runtime_error.
  void commit();

 private:
  std::filesystem::path dir_;
  std::filesystem::path staging_;
  bool newFolder_ = false;
  std::vector<std::string> names_;
};

}  // namespace tolvarn::demo
