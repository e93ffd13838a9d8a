// The BIOS printer service. (Skeleton: no printer until the destinations are built.)
#include "platform/printer.h"

namespace dos {

int biosprint(int, int, int) { return PRN_SELECTED | PRN_IO_ERROR; }
void printer_finish() {}
const char* printer_problem() { return nullptr; }

} // namespace dos
