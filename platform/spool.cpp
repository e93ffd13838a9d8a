// Copies data that cannot be sought into an unlinked temporary file.
#include "platform/spool.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/files.h"

namespace dos {

namespace {

constexpr unsigned spool_buffer = 64 * 1024;

// An unlinked, read-write temporary file, or -1 with errno set.
int open_temp() {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // File systems without O_TMPFILE: a named file, unlinked at once.
    std::string name = std::string(dir) + "/qob-spool-XXXXXX";
    fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

int give_up(int temp, int code) {
    if (temp >= 0) dos::close(temp);
    set_doserrno(code);
    return -1;
}

} // namespace

int spool_to_temp(int source) {
    int fd = open_temp();
    if (fd < 0) return give_up(-1, errno == ENOENT ? e_path_not_found : errno_to_dos(errno));
    int temp = dos::dup(fd); // a handle above 2, like every other
    ::close(fd);
    if (temp < 0) return -1;

    std::unique_ptr<char[]> buf(new char[spool_buffer]);
    for (;;) {
        unsigned got = 0;
        int err = _dos_read(source, buf.get(), spool_buffer, &got);
        // A source read without waiting ends where it would have to wait.
        const bool drained = err == e_lock_violation;
        if (err != e_ok && !drained) return give_up(temp, err);
        if (got > 0 && dos::write(temp, buf.get(), got) != static_cast<int>(got))
            return give_up(temp, doserrno());
        if (got == 0 || drained) break;
    }
    if (dos::lseek(temp, 0, SEEK_SET) != 0) return give_up(temp, doserrno());
    return temp;
}

} // namespace dos
