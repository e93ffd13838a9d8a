// The critical-error hook: a file operation that fails at the device level
// calls the installed handler before it fails. The call then reports failure
// with a DOS error code, whatever the handler hands back.
#pragma once

#include <cstdint>
#include <utility>

namespace dos {

// deverror: bit 15 clear for a disk error (drive number in the low byte, 0 =
// A), set for another device (a character device: terminal, pipe, printer).
// errcode: the critical-error code in the low byte (0 write protected, 2 not
// ready, 10 write fault, 11 read fault, 12 general failure). devhdr: never
// null; its first word has bit 15 set for a character device.
using critical_handler = void (*)(unsigned deverror, unsigned errcode, unsigned* devhdr);

void harderr(critical_handler handler);
// Called by the handler. The failing call returns to the program as failed,
// with the device's DOS error code: a retcode of 0 would read as success, so
// it is not what the call returns.
void hardretn(int retcode);
// Called by the handler. Every action (ignore, retry, abort, fail) is taken
// as "fail": ignoring would report success, retrying a device that has just
// failed could loop, and the program never aborts from inside a handler.
void hardresume(int action);

// The critical-error codes the platform raises.
enum critical_code : int {
    ce_write_protect = 0,
    ce_not_ready = 2,
    ce_write_fault = 10,
    ce_read_fault = 11,
};

// Platform side: report a device-level fault. Calls the handler (when one is
// installed and not already running) and returns the DOS error code the
// failing call reports (19 + code, at most 31).
int critical_error(bool disk, int drive, int code);

// Not DOS: how many device faults have reached the installed handler so far.
unsigned critical_errors();

// Not DOS: what the installed handler did while one call ran. told: a
// device fault reached it, so the user has been told why the call failed
// (the shell's ERROR box). disk: the last fault told was a disk's, not
// another device's. key: the key waiting when the handler of that fault
// returned, the one that closed its box (0: none).
struct fault_report {
    bool told = false;
    bool disk = false;
    uint16_t key = 0;
};
template <class result> struct reported {
    result value;
    fault_report fault;
};
// The faults told since critical_errors() was `before`.
fault_report faults_since(unsigned before);
// Runs `call` and hands back its result with what the handler told while it
// ran, so that a caller knows whether the failure it sees has been shown.
template <class function> auto reporting(function&& call) -> reported<decltype(call())> {
    const unsigned before = critical_errors();
    auto value = call();
    return {std::move(value), faults_since(before)};
}

enum class io_kind { read, write };
// When errno `err` is a device-level failure (EIO, EROFS, ENOMEDIUM), reports
// it for `handle` (its kind tells disk from character device; -1: a path on
// the file tree, drive C) and returns the DOS error code; otherwise 0.
int device_failure(int err, io_kind kind, int handle);

// For calls made where the handler must not run (a worker thread): the DOS
// code that device_failure would return for errno `err`, without reporting
// anything; 0 when `err` is not a device-level failure.
int device_failure_code(int err, io_kind kind);
// On the thread that shows the screen, afterwards: when `code` is the DOS
// code of a device fault (as device_failure_code gives it), reports that
// fault for `handle` as device_failure would have. Returns `code`.
int report_device_failure(int code, io_kind kind, int handle);

} // namespace dos
