// DOS directory search, current directory and drives on the POSIX file tree.
// C: is the whole tree; A: and B: are drives without a medium (drives.h).
#pragma once

#include <cstdint>

namespace dos {

enum file_attribute : unsigned char {
    FA_RDONLY = 0x01, // the user may not write the entry
    FA_HIDDEN = 0x02, // the name begins with '.'
    FA_SYSTEM = 0x04, // neither a regular file nor a directory
    FA_LABEL = 0x08,
    FA_DIREC = 0x10,
    FA_ARCH = 0x20, // a regular file
};

constexpr int MAXPATH = 4096; // the longest path getcurdir writes, NUL included

struct find_search; // the open directory of a search in progress

// One entry of findfirst/findnext. Names are this system's exact names, of
// any length the system allows. Date and time are DOS-packed, local time.
struct ffblk {
    unsigned char ff_attrib = 0;
    uint16_t ff_ftime = 0; // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
    uint16_t ff_fdate = 0; // bits 15-9 year - 1980, 8-5 month, 4-0 day
    int64_t ff_fsize = 0;  // 0 for anything but a regular file
    char ff_name[256] = {};

    ffblk() = default;
    ~ffblk();
    ffblk(const ffblk&) = delete;
    ffblk& operator=(const ffblk&) = delete;

    find_search* search = nullptr; // owned; closed at the end or by the destructor
};

// 0 when an entry was stored, else -1 with doserrno set (18: no more
// entries). The pattern is a path whose last component may hold * and ?
// (nothing else is special); "*.*" matches every name. attrib selects, as
// DOS does: 0 finds normal files only (read-only and archive included),
// 0x10 adds directories, 0x02 hidden and 0x04 system entries; 0x3F finds
// every entry. In a directory other than the root "." and ".." come first;
// the other entries follow in the system's order. Each entry costs the same
// however large the directory.
int findfirst(const char* pattern, ffblk* f, int attrib);
int findnext(ffblk* f);

// The current directory: a '/' path on drive C, "A:/" or "B:/" while one of
// those is current (naming it does not touch the drive). nullptr when it
// does not fit in `size` bytes.
char* getcwd(char* buf, int size);
int chdir(const char* path); // 0, or -1 with doserrno set
int getdisk();               // 0 = A; 2 (C) at start
int setdisk(int drive);      // selects A, B or C; returns 3, the number of drives
// Drive from 1 = A (0: the current drive). The drive's current directory
// without its leading '/' (A and B: their root, ""), 0; -1 for a drive that
// does not exist or a directory longer than `size`.
int getcurdir(int drive, char* buf, int size = MAXPATH);

// Pack a time for ff_ftime / ff_fdate.
uint16_t pack_dos_time(int hour, int minute, int second);
uint16_t pack_dos_date(int year, int month, int day);

} // namespace dos
