// File change watches: one inotify instance per watched file, so that a
// watch is one descriptor the wait can poll.
#include "platform/file_watch.h"

#include <cerrno>
#include <cstdio>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

int watch_file(int handle) {
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    // Through the handle, so that the file watched is the one viewed,
    // whatever has happened to its name since it was opened.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", handle);
    if (::inotify_add_watch(fd, path, IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool file_changed(int watch) {
    if (watch < 0) return false;
    alignas(inotify_event) char buf[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(watch, buf, sizeof buf);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return any;
    }
}

void unwatch_file(int watch) {
    if (watch >= 0) ::close(watch);
}

} // namespace dos
