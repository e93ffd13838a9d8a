// The critical-error hook: the installed handler, and which system errors are
// device-level faults that reach it.
#include "platform/critical.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/drives.h"
#include "platform/files.h"

namespace dos {

namespace {
critical_handler installed = nullptr;
bool handler_running = false; // a fault inside the handler does not recurse
unsigned device_header[1];    // attribute word of the failing device
unsigned handled = 0;         // faults handed to the handler
} // namespace

void harderr(critical_handler handler) {
    installed = handler;
}

void hardretn(int) {}
void hardresume(int) {}

int critical_error(bool disk, int drive, int code) {
    code &= 0xFF;
    if (installed && !handler_running) {
        unsigned deverror = disk ? static_cast<unsigned>(drive & 0xFF) : 0x8000u;
        device_header[0] = disk ? 0u : 0x8000u;
        handler_running = true;
        ++handled;
        installed(deverror, static_cast<unsigned>(code), device_header);
        handler_running = false;
    }
    int dos_code = e_write_protect + code;
    return dos_code <= e_general_failure ? dos_code : e_general_failure;
}

unsigned critical_errors() {
    return handled;
}

int device_failure(int err, io_kind kind, int handle) {
    int code;
    switch (err) {
    case EIO:
        code = kind == io_kind::read ? ce_read_fault : ce_write_fault;
        break;
    case EROFS:
        code = ce_write_protect;
        break;
    case ENOMEDIUM:
        code = ce_not_ready;
        break;
    default:
        return 0;
    }
    // Disks are what hold files and directories; anything else that fails
    // (a terminal, a pipe, another character device) is a device.
    bool disk = true;
    struct stat st;
    if (handle >= 0 && ::fstat(handle, &st) == 0)
        disk = S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode);
    return critical_error(disk, drives::drive_c, code);
}

} // namespace dos
