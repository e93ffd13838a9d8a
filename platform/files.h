// DOS file services on POSIX descriptors: 64-bit offsets, errno mapped to DOS
// error codes, device-level failures routed to the critical-error handler.
// Paths are this system's exact names; drives and padding as drives.h says.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

using offset_t = int64_t;

// DOS error codes the program can see.
enum dos_error : int {
    e_ok = 0,
    e_invalid_function = 1,
    e_file_not_found = 2,
    e_path_not_found = 3,
    e_too_many_open = 4,
    e_access_denied = 5,
    e_invalid_handle = 6,
    e_not_enough_memory = 8,
    e_invalid_access = 12,
    e_invalid_drive = 15,
    e_no_more_files = 18,
    e_write_protect = 19, // critical-error codes 0..12 appear as 19..31
    e_unknown_unit = 20,
    e_not_ready = 21,
    e_crc_error = 23,
    e_seek_error = 25,
    e_write_fault = 29,
    e_read_fault = 30,
    e_general_failure = 31,
    e_sharing_violation = 32,
    e_lock_violation = 33,
    e_disk_full = 39,
    e_file_exists = 80,
    // Not DOS: the pipe codes of its successors. Writing to a pipe or FIFO
    // whose reader has gone; opening a FIFO that nobody has open to read.
    e_broken_pipe = 109,
    e_pipe_not_connected = 233,
};

int errno_to_dos(int err);
// The DOS error code of the last failing call.
int doserrno();
// Platform side: records `code` as the last error and returns it.
int set_doserrno(int code);

// Open flags: access in bits 0-2 (1 read, 2 write, 4 read and write; 0 is
// read too), sharing in bits 4-6 (0x10 deny all, 0x20 deny write, 0x30 deny
// read, 0x40 deny none). So 0x41 reads, sharing allowed; 0x44 reads and
// writes, sharing allowed; 0x22 writes, others barred from writing. Denying
// others is an advisory lock here: it keeps out other opens that deny
// (another QOB writing the same file), not other programs.
enum open_flags : unsigned {
    O_READ = 0x01,
    O_WRITE = 0x02,
    O_READWRITE = 0x04,
    O_DENYALL = 0x10,
    O_DENYWRITE = 0x20,
    O_DENYREAD = 0x30,
    O_DENYNONE = 0x40,
};

// 0 and *handle, or a DOS error code (*handle is then -1). Directories, and
// files that cannot be read, fail; nothing waits for a FIFO's other end.
// Opened for reading, a file that cannot seek (a FIFO, /dev/stdin, a process
// substitution) becomes a stream (platform/stream.h): it is copied into an
// unlinked temporary file as its data comes, and the handle reads that file
// while it grows. A file whose length is not its content (the kernel's files
// in /proc and /sys) is copied whole at once. A terminal is refused (it is
// where the keys come from). Handles are never 0, 1 or 2.
int _dos_open(const char* path, unsigned flags, int* handle);
// Not DOS: why the last _dos_open that failed could not open its file, in
// words for the user: the system's ("No such file or directory", "Is a
// directory"), or, when the file had to be copied and the temporary folder
// was at fault, a sentence that names the folder. Empty when that open
// succeeded or no reason is known.
const char* open_failure();
// Not DOS: the reason open_failure() gives, unless the open has one already
// (a step after _dos_open that refuses the file it opened).
void open_failed_because(const std::string& why);
int _dos_creat(const char* path, unsigned attrib, int* handle); // create or empty
int creatnew(const char* path, int attrib);                     // handle or -1
// 0, or a DOS error code; *got falls short of count only at the end of data.
int _dos_read(int handle, void* buf, unsigned count, unsigned* got);
int read(int handle, void* buf, unsigned count); // bytes or -1
// Not DOS: reads count bytes from byte `offset` of the file open on `handle`
// without moving its position, from any thread, several threads at once on
// one handle. It never calls the critical-error handler and leaves doserrno
// alone: it returns 0, or the DOS code of the failure (a device fault's as
// device_failure_code gives it; report_device_failure on the screen's
// thread tells the user afterwards). *got falls short of count at the end
// of data, or where the read failed. Nothing lies before byte 0.
int read_at(int handle, offset_t offset, void* buf, unsigned count, unsigned* got);
int write(int handle, const void* buf, unsigned count); // bytes or -1
// Not DOS: writes what the handle takes now, never waiting for a pipe, FIFO
// or socket whose reader is slow (those are made non-blocking): 0 with
// *wrote bytes written, fewer than count when the rest must wait until the
// handle can take more (dos::handle_watch), or a DOS error code.
int write_some(int handle, const void* buf, unsigned count, unsigned* wrote);
// The new position, or -1. A position before the start of the file is kept,
// as DOS keeps it: reads there deliver nothing, and tell reports it.
offset_t lseek(int handle, offset_t offset, int whence);
offset_t tell(int handle);
offset_t filelength(int handle);
// 0 or -1. Handles 0, 1 and 2 are left reading and writing /dev/null, so
// that no file opened later takes their place.
int close(int handle);
int isatty(int handle);
// A second handle on `handle`, or -1. A regular file, a terminal or any
// other seekable file is duplicated; a pipe becomes a stream, as above, and
// a pseudo file a copy.
int dup(int handle);
// Not DOS: a second handle on the file open on `handle`, nothing copied or
// converted (dup copies what cannot be read twice): for a worker that reads
// with read_at and must keep its handle whatever becomes of the first. -1
// when none is to be had. close() ends it.
int duplicate_handle(int handle);

} // namespace dos
