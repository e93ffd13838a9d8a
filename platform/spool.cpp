// Temporary files for data that cannot be sought: making one (for streams
// and pseudo files alike), copying a pseudo file whole, and saying why the
// folder failed.
#include "platform/spool.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/outputs.h"

namespace dos {

namespace {

constexpr unsigned spool_buffer = 64 * 1024;

std::string problem; // of the last copy, when the folder was at fault

// An unlinked, read-write temporary file, or -1 with errno set.
int open_temp() {
    const char* dir = temp_folder();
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

const char* cause(int code) {
    switch (code) {
    case e_disk_full:
        return "the disk is full";
    case e_path_not_found:
    case e_file_not_found:
        return "that folder does not exist";
    case e_access_denied:
        return "access is denied";
    case e_write_protect:
        return "the disk is read-only";
    default:
        return "the disk failed";
    }
}

// The folder's fault: the copy could not be made, or not written, there.
int folder_failed(int temp, const char* doing, int code) {
    problem = std::string(doing) + temp_folder() + ": " + cause(code) + "!";
    return give_up(temp, code);
}

const char* const making = "Couldn't make a file for the piped data in ";
const char* const writing = "Couldn't write the piped data to ";

} // namespace

const char* temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

int64_t spool_room() {
    struct statvfs fs;
    if (::statvfs(temp_folder(), &fs) != 0) return INT64_MAX;
    const auto unit = static_cast<int64_t>(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    const int64_t free_bytes = static_cast<int64_t>(fs.f_bavail) * unit;
    const int64_t tenth = static_cast<int64_t>(fs.f_blocks) * unit / 10;
    return std::max<int64_t>(free_bytes - tenth, 0);
}

int64_t read_ahead_bound() {
    constexpr int64_t gib = int64_t{1} << 30;
    const char* v = std::getenv("QOB_READ_AHEAD");
    if (!v || *v < '0' || *v > '9') return gib; // unset, empty, or no number
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(v, &end, 10);
    int shift = 0;
    switch (*end) {
    case 'K':
    case 'k':
        shift = 10;
        ++end;
        break;
    case 'M':
    case 'm':
        shift = 20;
        ++end;
        break;
    case 'G':
    case 'g':
        shift = 30;
        ++end;
        break;
    default:
        break;
    }
    // Anything else is no bound the user meant: the default stands.
    if (*end != 0 || errno != 0 || n > static_cast<unsigned long long>(INT64_MAX >> shift))
        return gib;
    return static_cast<int64_t>(n << shift);
}

const char* spool_problem() {
    return problem.empty() ? nullptr : problem.c_str();
}

int make_temp_file() {
    problem.clear();
    int fd = open_temp();
    if (fd < 0)
        return folder_failed(-1, making, errno == ENOENT ? e_path_not_found : errno_to_dos(errno));
    int temp = ::fcntl(fd, F_DUPFD_CLOEXEC, 3); // a handle above 2, like every other
    const int err = errno;
    ::close(fd);
    if (temp < 0) return folder_failed(-1, making, errno_to_dos(err));
    // A fresh file, and no other, by the one check of every output.
    if (const char* why = output_refused(temp)) {
        problem = std::string(making) + temp_folder() + ": " + why;
        return give_up(temp, e_access_denied);
    }
    return temp;
}

int spool_to_temp(int source) {
    const int temp = make_temp_file();
    if (temp < 0) return -1;
    std::unique_ptr<char[]> buf(new char[spool_buffer]);
    for (;;) {
        unsigned got = 0;
        int err = _dos_read(source, buf.get(), spool_buffer, &got);
        // A source read without waiting ends where it would have to wait.
        const bool drained = err == e_lock_violation;
        if (err != e_ok && !drained) return give_up(temp, err);
        if (got > 0 && dos::write(temp, buf.get(), got) != static_cast<int>(got))
            return folder_failed(temp, writing, doserrno());
        if (got == 0 || drained) break;
    }
    if (dos::lseek(temp, 0, SEEK_SET) != 0) return give_up(temp, doserrno());
    return temp;
}

} // namespace dos
