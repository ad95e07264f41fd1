#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/location_table.h"

namespace tolvarn::tools {

// One finding about an entry of a loaded table, for the people who keep the list.
struct Warning {
  int level;
  int entry;
  std::int32_t line;
  std::string text;  // the whole warning line, without a line end
};

// Entries that can never match, entries wholly covered by earlier entries of their level
// (which therefore never win), and entries wholly outside their level's map; in file order.
std::vector<Warning> CheckTable(const LocationTable& table);

}  // namespace tolvarn::tools
