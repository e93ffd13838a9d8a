// DOS directory search, current directory and drives on the POSIX file tree.
#include "platform/directory.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/critical.h"
#include "platform/drives.h"
#include "platform/fault_seam.h"
#include "platform/files.h"

namespace dos {

// The search in progress: ".", ".." (in any directory but the root), then the
// system's entries one by one.
struct find_search {
    DIR* dir = nullptr;  // null for a directory that may be entered but not read
    int fd = -1;         // that directory, opened only to name its entries
    std::string pattern; // last component of the pattern
    int attrib = 0;
    int stage = 0; // 0: ".", 1: "..", 2: the directory's own entries

    ~find_search() {
        if (dir) ::closedir(dir);
        if (fd >= 0) ::close(fd);
    }
};

namespace {

enum stage_t { stage_dot, stage_dotdot, stage_entries };

bool has_wildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// '*' matches any run of characters, '?' any one; everything else itself.
bool matches(const char* pat, const char* name) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat == '?' || *pat == *name) {
            ++pat;
            ++name;
        } else if (star) {
            pat = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pat == '*') ++pat;
    return *pat == 0;
}

void pack_time(time_t t, ffblk* f) {
    struct tm tm {};
    if (!::localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) {
        f->ff_fdate = pack_dos_date(1980, 1, 1);
        f->ff_ftime = 0;
    } else if (tm.tm_year + 1900 > 2107) { // the latest a DOS date can hold
        f->ff_fdate = pack_dos_date(2107, 12, 31);
        f->ff_ftime = pack_dos_time(23, 59, 58);
    } else {
        f->ff_fdate = pack_dos_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        f->ff_ftime = pack_dos_time(tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
}

// Fills *f with the entry `name` of the directory `dirfd` and says whether the
// search attributes take it. false also for an entry that has gone.
bool take_entry(int dirfd, const char* name, int attrib, ffblk* f) {
    struct stat st;
    if (::fstatat(dirfd, name, &st, 0) != 0 &&
        ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) // a dangling link
        return false;
    unsigned char a = S_ISDIR(st.st_mode) ? FA_DIREC : S_ISREG(st.st_mode) ? FA_ARCH : FA_SYSTEM;
    bool dots = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
    if (name[0] == '.' && !dots) a |= FA_HIDDEN;
    if ((a & (FA_HIDDEN | FA_SYSTEM | FA_DIREC) & ~attrib) != 0) return false;
    if (::faccessat(dirfd, name, W_OK, AT_EACCESS) != 0) a |= FA_RDONLY;
    f->ff_attrib = a;
    f->ff_fsize = S_ISREG(st.st_mode) ? st.st_size : 0;
    pack_time(st.st_mtime, f);
    size_t len = std::strlen(name);
    if (len >= sizeof f->ff_name) len = sizeof f->ff_name - 1;
    std::memcpy(f->ff_name, name, len);
    f->ff_name[len] = 0;
    return true;
}

void close_search(ffblk* f) {
    delete f->search;
    f->search = nullptr;
}

int end_search(ffblk* f, int code) {
    close_search(f);
    set_doserrno(code);
    return -1;
}

bool is_root(int dirfd) {
    struct stat here, root;
    return ::fstat(dirfd, &here) == 0 && ::stat("/", &root) == 0 && here.st_dev == root.st_dev &&
           here.st_ino == root.st_ino;
}

int directory_failure(int err) {
    int code = device_failure(err, io_kind::read, -1);
    if (code) return code;
    return err == ENOENT || err == ENOTDIR ? e_path_not_found : errno_to_dos(err);
}

} // namespace

ffblk::~ffblk() {
    delete search;
}

int findfirst(const char* pattern, ffblk* f, int attrib) {
    if (!f) return set_doserrno(e_invalid_access), -1;
    close_search(f);
    std::string path;
    if (drives::resolve(pattern, &path) != e_ok) return -1;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return end_search(f, e_file_not_found);

    if (int err = fault_seam::due(fault_seam::on_find, fault_seam::any_handle))
        return end_search(f, directory_failure(err));
    int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory the user may enter but not read: its entries can still be
    // looked at by name, "." and ".." included, so there is a way back up.
    const bool readable = dirfd >= 0;
    if (!readable && errno == EACCES) dirfd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return end_search(f, directory_failure(errno));

    if (!has_wildcard(name)) { // one named entry: no need to read the directory
        bool found = take_entry(dirfd, name.c_str(), attrib, f);
        ::close(dirfd);
        if (found) return 0;
        return end_search(f, e_file_not_found);
    }
    DIR* d = readable ? ::fdopendir(dirfd) : nullptr;
    if (readable && !d) {
        int err = errno;
        ::close(dirfd);
        return end_search(f, directory_failure(err));
    }
    f->search = new find_search;
    f->search->dir = d;
    if (!d) f->search->fd = dirfd;
    f->search->pattern = name == "*.*" ? "*" : name;
    f->search->attrib = attrib;
    f->search->stage = is_root(dirfd) ? stage_entries : stage_dot;
    return findnext(f);
}

int findnext(ffblk* f) {
    if (!f || !f->search) return set_doserrno(e_no_more_files), -1;
    find_search& s = *f->search;
    int dirfd = s.dir ? ::dirfd(s.dir) : s.fd;
    for (;;) {
        const char* name;
        if (s.stage == stage_dot) {
            name = ".";
            s.stage = stage_dotdot;
        } else if (s.stage == stage_dotdot) {
            name = "..";
            s.stage = stage_entries;
        } else if (!s.dir) {
            return end_search(f, e_access_denied);
        } else {
            int err = fault_seam::due(fault_seam::on_find, fault_seam::any_handle);
            errno = 0;
            struct dirent* e = err ? nullptr : ::readdir(s.dir);
            if (!e) {
                if (!err) err = errno;
                return end_search(f, err ? directory_failure(err) : e_no_more_files);
            }
            name = e->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        }
        if (matches(s.pattern.c_str(), name) && take_entry(dirfd, name, s.attrib, f)) return 0;
    }
}

char* getcwd(char* buf, int size) {
    if (size <= 0) return set_doserrno(e_invalid_access), nullptr;
    int drive = drives::current();
    if (drive != drives::drive_c) { // naming the drive does not touch it
        if (size < 4) return set_doserrno(e_invalid_access), nullptr;
        buf[0] = static_cast<char>('A' + drive);
        std::memcpy(buf + 1, ":/", 3);
        return buf;
    }
    char* r = ::getcwd(buf, static_cast<size_t>(size));
    if (!r) set_doserrno(errno_to_dos(errno));
    return r;
}

int chdir(const char* path) {
    std::string name;
    if (drives::resolve(path, &name) != e_ok) return -1;
    name = drives::without_padding(name);
    int err = fault_seam::due(fault_seam::on_find, fault_seam::any_handle);
    if (!err && ::chdir(name.c_str()) == 0) return 0;
    set_doserrno(directory_failure(err ? err : errno));
    return -1;
}

int getdisk() {
    return drives::current();
}

int setdisk(int drive) {
    drives::select(drive);
    return drives::count;
}

int getcurdir(int drive, char* buf, int size) {
    if (drive == 0) drive = drives::current() + 1;
    if (drive < 1 || drive > drives::count || !buf || size <= 0)
        return set_doserrno(e_invalid_drive), -1;
    if (drive - 1 != drives::drive_c) {
        buf[0] = 0;
        return 0;
    }
    std::string cwd(static_cast<size_t>(size) + 1, '\0');
    if (!::getcwd(&cwd[0], cwd.size())) return set_doserrno(errno_to_dos(errno)), -1;
    std::strcpy(buf, cwd.c_str() + 1); // fits: the path has size + 1 bytes at most
    return 0;
}

uint16_t pack_dos_time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
uint16_t pack_dos_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

} // namespace dos
