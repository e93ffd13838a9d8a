// DOS file services on POSIX descriptors.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/critical.h"
#include "platform/drives.h"
#include "platform/fault_seam.h"
#include "platform/signal_end.h"
#include "platform/spool.h"
#include "platform/stream.h"

namespace dos {

namespace {

int last_error = 0;
// Why the last _dos_open that failed did, in words for the user.
std::string open_failure_text;

// Handles whose position was set before the start of the file, with that
// position. DOS keeps such a position and reads nothing there; the system
// refuses it, so it is kept here. Empty unless a caller seeks there.
std::vector<std::pair<int, offset_t>> before_start;

offset_t* position_before_start(int handle) {
    for (auto& p : before_start)
        if (p.first == handle) return &p.second;
    return nullptr;
}

void forget_position(int handle) {
    before_start.erase(std::remove_if(before_start.begin(), before_start.end(),
                                      [&](const auto& p) { return p.first == handle; }),
                       before_start.end());
}

// The DOS code for a failed system call on `handle` (-1: a path): a device
// fault first reaches the critical-error handler.
int failure(int err, io_kind kind, int handle) {
    int code = device_failure(err, kind, handle);
    return set_doserrno(code ? code : errno_to_dos(err));
}

// The system calls, or the device faults a test armed for them.
ssize_t system_read(int handle, void* p, size_t n) {
    int err = fault_seam::due(fault_seam::on_read, handle);
    return err ? (errno = err, -1) : ::read(handle, p, n);
}
ssize_t system_read_at(int handle, void* p, size_t n, offset_t at) {
    int err = fault_seam::due(fault_seam::on_read, handle, at, n);
    return err ? (errno = err, -1) : ::pread(handle, p, n, static_cast<off_t>(at));
}
ssize_t system_write(int handle, const void* p, size_t n) {
    int err = fault_seam::due(fault_seam::on_write, handle);
    return err ? (errno = err, -1) : ::write(handle, p, n);
}

// Handles 0, 1 and 2 are standard input, output and error: a file never
// takes their place, even when the program has closed one of them.
int above_std(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int err = errno;
    ::close(fd);
    errno = err;
    return high;
}

// DOS tells a missing directory on the way (3) from a missing file (2).
bool parent_exists(const std::string& name) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    struct stat st;
    return ::stat(name.substr(0, slash).c_str(), &st) == 0;
}

int open_path(const char* path, int oflags, mode_t mode, io_kind kind) {
    std::string name;
    if (int err = drives::resolve(path, &name)) return -err;
    name = drives::without_padding(name);
    if (int err = fault_seam::due(fault_seam::on_open, fault_seam::any_handle)) {
        open_failed_because(std::strerror(err));
        return -failure(err, kind, -1);
    }
    int fd;
    // A FIFO's open waits for its other end; a signal that asks the run to
    // end ends it there.
    while ((fd = above_std(::open(name.c_str(), oflags | O_CLOEXEC | O_NOCTTY, mode))) < 0 &&
           errno == EINTR)
        end_if_signalled();
    if (fd >= 0) return fd;
    const int err = errno;
    open_failed_because(std::strerror(err));
    if (err == ENOENT && !parent_exists(name)) return -set_doserrno(e_path_not_found);
    // Opened to write without waiting, a FIFO that nobody reads refuses.
    struct stat st;
    if (err == ENXIO && ::stat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
        return -set_doserrno(e_pipe_not_connected);
    return -failure(err, kind, -1);
}

int refuse(int fd, int code) {
    ::close(fd);
    return set_doserrno(code);
}

// The kernel's pseudo files: their length is not what they hold. /proc and
// its kind report 0 for files that have text; sysfs reports a page.
bool length_is_not_content(int fd, const struct stat& st) {
    constexpr long sysfs_magic = 0x62656572;
    char probe;
    if (st.st_size == 0) return ::pread(fd, &probe, 1, 0) > 0;
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == sysfs_magic;
}

// A regular file that is a pseudo file: its copy (or -1 with doserrno set) in
// *copy, and true. Read without waiting, so that one that streams (the
// kernel's log) gives what it holds now instead of holding the program.
bool copied_if_pseudo(int fd, const struct stat& st, int* copy) {
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool pseudo = length_is_not_content(fd, st);
    if (pseudo) *copy = spool_to_temp(fd);
    ::fcntl(fd, F_SETFL, flags);
    return pseudo;
}

// A freshly opened handle for reading: what the viewer can read, or a code.
// Why a copy that could not be made failed: the temporary folder's problem,
// which names the folder, or the file's own.
void copy_failed() {
    const char* problem = spool_problem();
    open_failed_because(problem ? problem : "Cannot be read");
}

int ready_for_reading(int* fd) {
    struct stat st;
    if (::fstat(*fd, &st) != 0) {
        open_failed_because(std::strerror(errno));
        return refuse(*fd, errno_to_dos(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        open_failed_because(std::strerror(EISDIR));
        return refuse(*fd, e_access_denied);
    }
    int copy = -1;
    if (S_ISREG(st.st_mode)) {
        ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
        if (!copied_if_pseudo(*fd, st, &copy)) return e_ok;
    } else {
        if (::isatty(*fd)) {
            open_failed_because("Is a terminal");
            return refuse(*fd, e_access_denied);
        }
        if (::lseek(*fd, 0, SEEK_CUR) >= 0) {
            ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
            return e_ok;
        }
        // A FIFO or socket: copied in as its data comes, never waited for.
        *fd = stream_open(*fd);
        if (*fd >= 0) return e_ok;
        copy_failed();
        return doserrno();
    }
    ::close(*fd);
    *fd = copy;
    if (copy >= 0) return e_ok;
    copy_failed();
    return doserrno();
}

} // namespace

int errno_to_dos(int err) {
    switch (err) {
    case 0:
        return e_ok;
    case ENOENT:
        return e_file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return e_path_not_found;
    case EMFILE:
    case ENFILE:
        return e_too_many_open;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case ENXIO:
    case ENOTEMPTY:
        return e_access_denied;
    case EBADF:
        return e_invalid_handle;
    case ENOMEM:
        return e_not_enough_memory;
    case EINVAL:
    case EFAULT:
        return e_invalid_access;
    case ENODEV:
        return e_invalid_drive;
    case EROFS:
        return e_write_protect;
    case ENOMEDIUM:
        return e_not_ready;
    case ESPIPE:
        return e_seek_error;
    case EBUSY:
        return e_sharing_violation;
    case EWOULDBLOCK:
        return e_lock_violation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return e_disk_full;
    case EEXIST:
        return e_file_exists;
    case EPIPE:
        return e_broken_pipe;
    default:
        return e_general_failure;
    }
}

int doserrno() {
    return last_error;
}
int set_doserrno(int code) {
    return last_error = code;
}

const char* open_failure() {
    return open_failure_text.c_str();
}

void open_failed_because(const std::string& why) {
    if (open_failure_text.empty()) open_failure_text = why;
}

int _dos_open(const char* path, unsigned flags, int* handle) {
    open_failure_text.clear();
    if (!handle) return set_doserrno(e_invalid_access);
    *handle = -1;
    unsigned access = flags & 7;
    if (access != 0 && access != O_READ && access != O_WRITE && access != O_READWRITE)
        return set_doserrno(e_invalid_access);
    bool reading = access == 0 || access == O_READ;
    // Opening must not wait for a writer or a reader (a FIFO nobody opened).
    int oflags = (reading ? O_RDONLY : access == O_WRITE ? O_WRONLY : O_RDWR) | O_NONBLOCK;
    int fd = open_path(path, oflags, 0, reading ? io_kind::read : io_kind::write);
    if (fd < 0) return -fd;
    if (reading) {
        if (int err = ready_for_reading(&fd)) return err;
    } else {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return refuse(fd, e_access_denied);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    unsigned sharing = flags & 0x70;
    if (sharing != 0 && sharing != O_DENYNONE && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse(fd, e_sharing_violation);
    *handle = fd;
    return e_ok;
}

int _dos_creat(const char* path, unsigned attrib, int* handle) {
    if (!handle) return set_doserrno(e_invalid_access);
    mode_t mode = (attrib & 0x01) ? 0444 : 0666; // 0x01: read-only
    int fd = open_path(path, O_RDWR | O_CREAT | O_TRUNC, mode, io_kind::write);
    *handle = fd < 0 ? -1 : fd;
    return fd < 0 ? -fd : e_ok;
}

int creatnew(const char* path, int attrib) {
    mode_t mode = (attrib & 0x01) ? 0444 : 0666;
    int fd = open_path(path, O_RDWR | O_CREAT | O_EXCL, mode, io_kind::write);
    return fd < 0 ? -1 : fd;
}

int _dos_read(int handle, void* buf, unsigned count, unsigned* got) {
    unsigned total = 0;
    if (got) *got = 0;
    if (position_before_start(handle)) return e_ok; // nothing lies there
    auto* p = static_cast<char*>(buf);
    while (total < count) {
        ssize_t n = system_read(handle, p + total, count - total);
        if (n < 0) {
            // A signal that asks the run to end ends it here: a pipe that
            // never ends would otherwise never let the program notice it.
            if (errno == EINTR) {
                end_if_signalled();
                continue;
            }
            if (got) *got = total;
            return failure(errno, io_kind::read, handle);
        }
        if (n == 0) break;
        total += static_cast<unsigned>(n);
    }
    if (got) *got = total;
    return e_ok;
}

int read_at(int handle, offset_t offset, void* buf, unsigned count, unsigned* got) {
    unsigned total = 0;
    auto* p = static_cast<char*>(buf);
    int code = e_ok;
    // Nothing lies before byte 0, nor where no file can reach.
    const bool reachable = offset >= 0 && offset <= INT64_MAX - static_cast<offset_t>(count);
    while (reachable && total < count) {
        ssize_t n = system_read_at(handle, p + total, count - total, offset + total);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            code = device_failure_code(err, io_kind::read);
            if (code == e_ok) code = errno_to_dos(err);
            break;
        }
        if (n == 0) break;
        total += static_cast<unsigned>(n);
    }
    if (got) *got = total;
    return code;
}

int read(int handle, void* buf, unsigned count) {
    unsigned got = 0;
    if (_dos_read(handle, buf, count, &got) != e_ok) return -1;
    return static_cast<int>(got);
}

int write(int handle, const void* buf, unsigned count) {
    if (position_before_start(handle)) return set_doserrno(e_access_denied), -1;
    unsigned total = 0;
    auto* p = static_cast<const char*>(buf);
    while (total < count) {
        ssize_t n = system_write(handle, p + total, count - total);
        if (n < 0) {
            if (errno == EINTR) {
                end_if_signalled();
                continue;
            }
            // A device fault fails the whole call; a full disk ends it short.
            if (failure(errno, io_kind::write, handle) != e_disk_full || total == 0) return -1;
            break;
        }
        total += static_cast<unsigned>(n);
    }
    return static_cast<int>(total);
}

int write_some(int handle, const void* buf, unsigned count, unsigned* wrote) {
    *wrote = 0;
    if (position_before_start(handle)) return set_doserrno(e_access_denied);
    // A pipe, FIFO or socket takes what it has room for and never holds the
    // program: its readers may be slow, or stopped.
    struct stat st;
    if (::fstat(handle, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        const int fl = ::fcntl(handle, F_GETFL);
        if (fl >= 0 && !(fl & O_NONBLOCK)) ::fcntl(handle, F_SETFL, fl | O_NONBLOCK);
    }
    auto* p = static_cast<const char*>(buf);
    while (*wrote < count) {
        ssize_t n = system_write(handle, p + *wrote, count - *wrote);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return e_ok;
            // A full disk after some bytes ends the call short; the next
            // call reports it.
            if (*wrote > 0 && errno == ENOSPC) return e_ok;
            return failure(errno, io_kind::write, handle);
        }
        *wrote += static_cast<unsigned>(n);
    }
    return e_ok;
}

offset_t lseek(int handle, offset_t offset, int whence) {
    offset_t base;
    if (whence == SEEK_SET) {
        base = 0;
    } else if (whence == SEEK_CUR) {
        offset_t* kept = position_before_start(handle);
        base = kept ? *kept : ::lseek(handle, 0, SEEK_CUR);
    } else if (whence == SEEK_END) {
        base = filelength(handle);
        if (base < 0) return -1;
    } else {
        return set_doserrno(e_invalid_function), -1;
    }
    if (base < 0 && !position_before_start(handle)) return set_doserrno(errno_to_dos(errno)), -1;
    offset_t target;
    if (__builtin_add_overflow(base, offset, &target)) return set_doserrno(e_seek_error), -1;
    if (target < 0) {
        if (::lseek(handle, 0, SEEK_CUR) < 0) return set_doserrno(errno_to_dos(errno)), -1;
        if (offset_t* kept = position_before_start(handle))
            *kept = target;
        else
            before_start.emplace_back(handle, target);
        return target;
    }
    off_t r = ::lseek(handle, static_cast<off_t>(target), SEEK_SET);
    if (r < 0) return set_doserrno(errno_to_dos(errno)), -1;
    forget_position(handle);
    return r;
}

offset_t tell(int handle) {
    return lseek(handle, 0, SEEK_CUR);
}

offset_t filelength(int handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return set_doserrno(errno_to_dos(errno)), -1;
    if (S_ISREG(st.st_mode)) return st.st_size;
    off_t here = ::lseek(handle, 0, SEEK_CUR);
    if (here < 0) return set_doserrno(errno_to_dos(errno)), -1;
    off_t end = ::lseek(handle, 0, SEEK_END);
    int err = errno;
    ::lseek(handle, here, SEEK_SET);
    return end < 0 ? (set_doserrno(errno_to_dos(err)), -1) : end;
}

int close(int handle) {
    forget_position(handle);
    stream_forget(handle);
    if (handle >= 0 && handle <= 2) {
        int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0 || ::dup2(null, handle) < 0) {
            if (null >= 0) ::close(null);
            return set_doserrno(errno_to_dos(errno)), -1;
        }
        if (null != handle) ::close(null);
        return 0;
    }
    if (::close(handle) != 0) return set_doserrno(errno_to_dos(errno)), -1;
    return 0;
}

int isatty(int handle) {
    return ::isatty(handle) ? 1 : 0;
}

int duplicate_handle(int handle) {
    const int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) set_doserrno(errno_to_dos(errno));
    return fd;
}

int dup(int handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return set_doserrno(errno_to_dos(errno)), -1;
    if (S_ISDIR(st.st_mode)) return set_doserrno(e_access_denied), -1;
    int copy = -1;
    if (S_ISREG(st.st_mode) && copied_if_pseudo(handle, st, &copy)) return copy;
    bool direct = S_ISREG(st.st_mode) || ::isatty(handle) || ::lseek(handle, 0, SEEK_CUR) >= 0;
    if (!direct) { // a pipe: copied in as its data comes
        const int source = ::fcntl(handle, F_DUPFD_CLOEXEC, 3);
        if (source < 0) return set_doserrno(errno_to_dos(errno)), -1;
        return stream_open(source);
    }
    int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) set_doserrno(errno_to_dos(errno));
    return fd;
}

} // namespace dos
