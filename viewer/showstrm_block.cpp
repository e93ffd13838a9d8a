// Blocks: marking one with the cursor keys or the mouse, unmarking it, and
// sending it to the printer or appending it to a file.
#include "viewer/showstrm.h"

int showstrm::markblock() {
    return status;
}

int showstrm::unmarkblock() {
    return status;
}

int showstrm::printblock() {
    return status;
}

int showstrm::writeblock() {
    return status;
}
