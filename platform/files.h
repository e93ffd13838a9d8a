// DOS file services on POSIX descriptors: 64-bit offsets, errno mapped to DOS
// error codes, device-level failures routed to the critical-error handler.
#pragma once

#include <cstdint>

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
};

int errno_to_dos(int err);
// The DOS error code of the last failing call.
int doserrno();

// Open flags: access in the low bits (0 read, 1 write, 2 read and write);
// sharing bits are accepted and have no effect here.
enum open_flags : unsigned { O_READ = 0x00, O_WRITE = 0x01, O_READWRITE = 0x02 };

// 0 and *handle, or a DOS error code. A file that cannot seek (a FIFO, a
// process substitution) is copied into an unlinked temporary file, which is
// then what the handle reads. Directories cannot be opened.
int _dos_open(const char* path, unsigned flags, int* handle);
int _dos_creat(const char* path, unsigned attrib, int* handle); // create or empty
int creatnew(const char* path, int attrib);                      // handle or -1
int _dos_read(int handle, void* buf, unsigned count, unsigned* got);
int read(int handle, void* buf, unsigned count);        // bytes or -1
int write(int handle, const void* buf, unsigned count); // bytes or -1
offset_t lseek(int handle, offset_t offset, int whence); // new position or -1
offset_t tell(int handle);
offset_t filelength(int handle);
int close(int handle);
int isatty(int handle);
// A second handle on `handle`. For standard input that is a pipe, the data is
// first copied, as it arrives, into an unlinked temporary file. -1 on failure.
int dup(int handle);

} // namespace dos
