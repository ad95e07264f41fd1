#include "bmp/usable_cores.h"

namespace tolvarn::bmp {

// A web page runs the program on one thread: there are no others to share the rows with.
unsigned UsableCores() { return 1; }

}  // namespace tolvarn::bmp
