// DOS directory search, current directory and drives on the POSIX file tree.
// C: is the whole tree; A: and B: are drives without a medium.
#pragma once

#include <cstdint>

namespace dos {

enum file_attribute : unsigned char {
    FA_RDONLY = 0x01,
    FA_HIDDEN = 0x02,
    FA_SYSTEM = 0x04,
    FA_LABEL = 0x08,
    FA_DIREC = 0x10,
    FA_ARCH = 0x20,
};

struct find_search; // the open directory of a search in progress

// One entry of findfirst/findnext. Names are this system's exact names, of
// any length the system allows. Date and time are DOS-packed.
struct ffblk {
    unsigned char ff_attrib = 0;
    uint16_t ff_ftime = 0; // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
    uint16_t ff_fdate = 0; // bits 15-9 year - 1980, 8-5 month, 4-0 day
    int64_t ff_fsize = 0;
    char ff_name[256] = {};

    ffblk() = default;
    ~ffblk();
    ffblk(const ffblk&) = delete;
    ffblk& operator=(const ffblk&) = delete;

    find_search* search = nullptr; // owned; closed at the end or by the destructor
};

// 0 when an entry was stored. The pattern is a path whose last component may
// hold * and ?; "*.*" matches every name. In a directory other than the root,
// "." and ".." come first, as DOS reports them.
int findfirst(const char* pattern, ffblk* f, int attrib);
int findnext(ffblk* f);

char* getcwd(char* buf, int size); // this system's path, '/' separated
int chdir(const char* path);       // 0 or -1
int getdisk();                     // 0 = A
int setdisk(int drive);            // returns the number of drives
int getcurdir(int drive, char* buf); // drive from 1 = A; 0 or -1

// Pack a time for ff_ftime / ff_fdate (local time).
uint16_t pack_dos_time(int hour, int minute, int second);
uint16_t pack_dos_date(int year, int month, int day);

} // namespace dos
