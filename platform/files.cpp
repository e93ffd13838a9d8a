// DOS file services on POSIX descriptors.
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {
int last_error = 0;

int fail(int err) {
    last_error = errno_to_dos(err);
    return last_error;
}
} // namespace

int errno_to_dos(int err) {
    switch (err) {
    case 0: return e_ok;
    case ENOENT: return e_file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return e_path_not_found;
    case EMFILE:
    case ENFILE: return e_too_many_open;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return e_access_denied;
    case EBADF: return e_invalid_handle;
    case ENOMEM: return e_not_enough_memory;
    case EINVAL: return e_invalid_access;
    case EROFS: return e_write_protect;
    case EIO: return e_general_failure;
    case ENOSPC: return e_disk_full;
    case EEXIST: return e_file_exists;
    default: return e_general_failure;
    }
}

int doserrno() { return last_error; }

int _dos_open(const char* path, unsigned flags, int* handle) {
    if (handle) *handle = -1;
    if (!path || !handle) return fail(EINVAL);
    int access = (flags & 3) == O_WRITE ? O_WRONLY : (flags & 3) == O_READWRITE ? O_RDWR : O_RDONLY;
    int fd = ::open(path, access | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    *handle = fd;
    return e_ok;
}

int _dos_creat(const char* path, unsigned, int* handle) {
    if (handle) *handle = -1;
    if (!path || !handle) return fail(EINVAL);
    int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno);
    *handle = fd;
    return e_ok;
}

int creatnew(const char* path, int) {
    if (!path) return fail(EINVAL), -1;
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) fail(errno);
    return fd;
}

int _dos_read(int handle, void* buf, unsigned count, unsigned* got) {
    if (got) *got = 0;
    unsigned total = 0;
    auto* p = static_cast<char*>(buf);
    while (total < count) {
        ssize_t n = ::read(handle, p + total, count - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (got) *got = total;
            return fail(errno);
        }
        if (n == 0) break;
        total += static_cast<unsigned>(n);
    }
    if (got) *got = total;
    return e_ok;
}

int read(int handle, void* buf, unsigned count) {
    unsigned got = 0;
    if (_dos_read(handle, buf, count, &got) != e_ok && got == 0) return -1;
    return static_cast<int>(got);
}

int write(int handle, const void* buf, unsigned count) {
    unsigned total = 0;
    auto* p = static_cast<const char*>(buf);
    while (total < count) {
        ssize_t n = ::write(handle, p + total, count - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return total ? static_cast<int>(total) : -1;
        }
        total += static_cast<unsigned>(n);
    }
    return static_cast<int>(total);
}

offset_t lseek(int handle, offset_t offset, int whence) {
    off_t r = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (r < 0) fail(errno);
    return r;
}

offset_t tell(int handle) { return lseek(handle, 0, SEEK_CUR); }

offset_t filelength(int handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return fail(errno), -1;
    if (S_ISREG(st.st_mode)) return st.st_size;
    off_t here = ::lseek(handle, 0, SEEK_CUR);
    if (here < 0) return fail(errno), -1;
    off_t end = ::lseek(handle, 0, SEEK_END);
    ::lseek(handle, here, SEEK_SET);
    return end < 0 ? (fail(errno), -1) : end;
}

int close(int handle) {
    if (::close(handle) != 0) return fail(errno), -1;
    return 0;
}

int isatty(int handle) { return ::isatty(handle); }

int dup(int handle) {
    int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) fail(errno);
    return fd;
}

} // namespace dos
