// The critical-error hook: the installed handler, and which system errors are
// device-level faults that reach it.
#include "platform/critical.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/files.h"

namespace dos {

namespace {
critical_handler installed = nullptr;
bool handler_running = false; // a fault inside the handler does not recurse
unsigned device_header[1];    // attribute word of the failing device
unsigned handled = 0;         // faults handed to the handler
bool last_disk = false;       // the last of them was a disk's
uint16_t last_key = 0;        // the key waiting when its handler returned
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
        last_disk = disk;
        // The handler leaves the key that closed its box waiting.
        last_key = static_cast<uint16_t>(_bios_keybrd(0x11));
    }
    int dos_code = e_write_protect + code;
    return dos_code <= e_general_failure ? dos_code : e_general_failure;
}

unsigned critical_errors() {
    return handled;
}

fault_report faults_since(unsigned before) {
    fault_report r;
    if (handled == before) return r;
    r.told = true;
    r.disk = last_disk;
    r.key = last_key;
    return r;
}

namespace {

// The critical-error code of errno `err`, or -1 when it is no device fault.
int critical_code_of(int err, io_kind kind) {
    switch (err) {
    case EIO:
        return kind == io_kind::read ? ce_read_fault : ce_write_fault;
    case EROFS:
        return ce_write_protect;
    case ENOMEDIUM:
        return ce_not_ready;
    default:
        return -1;
    }
}

// Disks are what hold files and directories; anything else that fails (a
// terminal, a pipe, another character device) is a device.
bool on_disk(int handle) {
    struct stat st;
    if (handle >= 0 && ::fstat(handle, &st) == 0)
        return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode);
    return true;
}

} // namespace

int device_failure(int err, io_kind kind, int handle) {
    const int code = critical_code_of(err, kind);
    if (code < 0) return 0;
    return critical_error(on_disk(handle), drives::drive_c, code);
}

int device_failure_code(int err, io_kind kind) {
    const int code = critical_code_of(err, kind);
    return code < 0 ? 0 : e_write_protect + code;
}

int report_device_failure(int code, io_kind kind, int handle) {
    // The codes device_failure_code gives are the critical-error codes plus
    // 19; no other failure maps to them (errno_to_dos gives 19 and 21 only
    // for EROFS and ENOMEDIUM, which are device faults too).
    const int critical = code - e_write_protect;
    const bool device = critical == ce_write_protect || critical == ce_not_ready ||
                        critical == (kind == io_kind::read ? ce_read_fault : ce_write_fault);
    if (device) critical_error(on_disk(handle), drives::drive_c, critical);
    return code;
}

} // namespace dos
