// The critical-error hook: a file operation that fails at the device level
// calls the installed handler before it fails. The call then reports failure.
#pragma once

namespace dos {

// deverror: bit 15 clear for a disk error (drive number in the low byte), set
// for another device. errcode: the critical-error code in the low byte
// (0 write protected, 2 not ready, 10 write fault, 11 read fault, 12 general
// failure). devhdr: never null.
using critical_handler = void (*)(unsigned deverror, unsigned errcode, unsigned* devhdr);

void harderr(critical_handler handler);
// Called by the handler: the failing call returns to the program as failed.
void hardretn(int retcode);
// Called by the handler: the action (ignore, retry, abort). Retry and abort
// are taken as "fail" here; the program never aborts from inside a handler.
void hardresume(int action);

// Platform side: report a device-level fault. Calls the handler (when one is
// installed) and returns the DOS error code the failing call reports.
int critical_error(bool disk, int drive, int code);

} // namespace dos
