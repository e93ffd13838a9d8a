// Small files read whole and replaced whole: the system calls behind them.
#include "platform/small_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/outputs.h"
#include "platform/signal_end.h"

namespace dos {

namespace {

// A temporary file of replace_file's: the file's name, this, and the
// number of the process that writes it.
const char temp_mark[] = ".tmp";

// Loops because one write may take only part of the data. A return of 0 counts as failure, so the
// loop cannot spin on it.
bool write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// An error ends the loop just as the end of the file does, and the bytes read before it still
// count.
std::size_t read_some(int fd, unsigned char* bytes, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

file_peek peek_file(const std::string& path, unsigned char* bytes, std::size_t size) {
    file_peek p;
    // Non-blocking, so that a FIFO in the file's place cannot hold anything up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        struct stat st;
        // A dangling link also gives ENOENT. lstat looks at the link itself, so only a path where
        // that fails too is missing.
        p.kind = errno == ENOENT && ::lstat(path.c_str(), &st) != 0 ? file_peek::missing
                                                                    : file_peek::unopenable;
        return p;
    }
    struct stat st;
    // Asked of the open descriptor, so that kind and mode belong to the very file that is read
    // below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        p.kind = file_peek::not_regular;
        return p;
    }
    p.kind = file_peek::regular;
    p.mode = st.st_mode & 07777;
    p.refused = output_refused(fd);
    p.got = read_some(fd, bytes, size);
    ::close(fd);
    p.writable = ::access(path.c_str(), W_OK) == 0;
    return p;
}

std::string absolute_path(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* here = ::getcwd(nullptr, 0);
    if (!here) return path;
    std::string whole = here;
    std::free(here);
    // In the root folder "x" becomes "/x", not "//x".
    return (whole == "/" ? whole : whole + "/") + path;
}

std::string resolved_path(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string whole = real;
    std::free(real);
    return whole;
}

bool make_folders_between(const std::string& base, const std::string& path) {
    if (path.compare(0, base.size(), base) != 0) return true;
    // The search starts past the slash after base. With base "/home/u" and path "/home/u/a/b/f" it
    // makes "/home/u/a", then "/home/u/a/b"; f has no slash after it and is left alone.
    for (std::size_t slash = path.find('/', base.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

void clear_stale_temps(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + temp_mark;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
            name.size() > prefix.size() + 9 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const pid_t writer = static_cast<pid_t>(std::stol(name.substr(prefix.size())));
        // A live writer's, ours included: it is still at work. kill(0)
        // answers ESRCH only where no process has that number.
        if (writer <= 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

bool replace_file(const std::string& path, const unsigned char* bytes, std::size_t size, int mode) {
    clear_stale_temps(path);
    const std::string temp = path + temp_mark + std::to_string(::getpid());
    // From the temporary file to the rename, no signal ends the run: one
    // that comes meanwhile acts once the file holds the old bytes or the
    // new. (The faults of the program itself are not put off.)
    const sigset_t outside = outside_signals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &outside, &before);
    ::unlink(temp.c_str()); // left by an earlier run of the same number
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    bool ok = fd >= 0;
    if (ok) {
        if (mode >= 0) (void)::fchmod(fd, static_cast<mode_t>(mode)); // the user's permissions stay
        ok = write_all(fd, bytes, size) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok) ::unlink(temp.c_str());
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

} // namespace dos
