// DOS directory search, current directory and drives on the POSIX file tree.
// (Skeleton: searches and drives are filled in with the directory services.)
#include "platform/directory.h"

#include <unistd.h>

namespace dos {

ffblk::~ffblk() {}

int findfirst(const char*, ffblk*, int) { return -1; }
int findnext(ffblk*) { return -1; }

char* getcwd(char* buf, int size) { return ::getcwd(buf, static_cast<size_t>(size)); }
int chdir(const char* path) { return ::chdir(path) == 0 ? 0 : -1; }
int getdisk() { return 2; }
int setdisk(int) { return 3; }
int getcurdir(int drive, char* buf) {
    if (drive != 0 && drive != 3) return -1;
    return ::getcwd(buf, 256) ? 0 : -1;
}

uint16_t pack_dos_time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
uint16_t pack_dos_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

} // namespace dos
