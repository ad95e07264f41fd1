#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "catalogue/location_table.h"

namespace tolvarn {

class InputFile;

// Fills the table from "location.txt" in the current working directory. Throws FatalError
// on any failure, naming the file, line and field, the value and the reason; running out of
// memory too (OutOfMemory). A list of any size takes bounded memory: at most 6000 records,
// each name kept to its first kKeptNameLength characters.
void LoadLocations(LocationTable& table);
// The same loader over a file by path; reports name the path as given.
void LoadLocationsFromFile(LocationTable& table, const std::filesystem::path& path);
// The same loader over bytes in memory; reports name the file as fileName.
void LoadLocationsFromBytes(LocationTable& table, std::string_view bytes,
                            std::string_view fileName);
// The same loader over an open file, read pieceBytes (at least 1) at a time; reports name
// the file by its name().
void LoadLocationsFromOpenFile(LocationTable& table, const InputFile& file, std::size_t pieceBytes);

}  // namespace tolvarn
