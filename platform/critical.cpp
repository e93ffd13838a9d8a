// The critical-error hook: the installed handler and the code it hands back.
#include "platform/critical.h"

#include "platform/files.h"

namespace dos {

namespace {
critical_handler installed = nullptr;
unsigned device_header = 0; // the handler is given a non-null device header
} // namespace

void harderr(critical_handler handler) { installed = handler; }

// The failing call always fails, whatever the handler hands back: a device
// fault must never look like success to the program.
void hardretn(int) {}
void hardresume(int) {}

int critical_error(bool disk, int drive, int code) {
    if (installed) {
        unsigned deverror = disk ? static_cast<unsigned>(drive & 0xFF) : 0x8000u;
        installed(deverror, static_cast<unsigned>(code & 0xFF), &device_header);
    }
    return e_write_protect + (code & 0xFF) <= e_general_failure ? e_write_protect + (code & 0xFF)
                                                                : e_general_failure;
}

} // namespace dos
