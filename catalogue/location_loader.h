#pragma once

#include <filesystem>
#include <string_view>

#include "catalogue/location_table.h"

namespace tolvarn {

// Fills the table from "location.txt" in the current working directory. Throws FatalError
// on any failure, naming the file, line and field, the value and the reason.
void LoadLocations(LocationTable& table);
// The same loader over a file by path; reports name the path as given.
void LoadLocationsFromFile(LocationTable& table, const std::filesystem::path& path);
// The same loader over bytes in memory; reports name the file as fileName.
void LoadLocationsFromBytes(LocationTable& table, std::string_view bytes,
                            std::string_view fileName);

}  // namespace tolvarn
