#pragma once

namespace tolvarn::bmp {

// The number of processors this process may run on, at least 1.
unsigned UsableCores();

}  // namespace tolvarn::bmp
