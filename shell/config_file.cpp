// The configuration file on this system: a file of the user's configuration
// folder, read at start-up and replaced whole at the end of the run.
#include "shell/config_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/outputs.h"

namespace {

const char* const cannot_write = "It cannot be written.";
const char* const not_a_record = "It is not a colour record: it holds more than 7 bytes.";

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Everything before the last '/', or "." for a bare name.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` from the current folder, when it is relative and the folder known.
std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* here = ::getcwd(nullptr, 0);
    if (!here) return path;
    std::string whole = here;
    std::free(here);
    return (whole == "/" ? whole : whole + "/") + path;
}

bool write_all(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Up to `size` bytes from fd's start; how many were read.
size_t read_some(int fd, unsigned char* bytes, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

} // namespace

config_file::place config_file::location() {
    place p;
    const std::string own = env("QOB_CONFIG");
    if (!own.empty()) {
        p.path = absolute(own);
        p.base = folder_of(p.path);
        return p;
    }
    // A relative XDG_CONFIG_HOME is no location (it would depend on the
    // folder QOB was started in).
    const std::string xdg = env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') {
        p.base = xdg;
        p.path = xdg + "/qob/qob.cfg";
        return p;
    }
    const std::string home = absolute(env("HOME"));
    if (!home.empty()) {
        p.base = home;
        p.path = home + "/.config/qob/qob.cfg";
    }
    return p;
}

int config_file::take(const unsigned char* data, std::size_t size, unsigned char* record) {
    const int n =
        size < static_cast<std::size_t>(record_size) ? static_cast<int>(size) : record_size;
    if (n > 0) std::memcpy(record, data, static_cast<std::size_t>(n));
    return n;
}

int config_file::open(const place& where, unsigned char* record) {
    const int n = read(where, record);
    std::memcpy(taken_, record, record_size);
    return n;
}

int config_file::read(const place& where, unsigned char* record) {
    where_ = where;
    writable_ = false;
    unwritable_why_ = cannot_write;
    held_size_ = 0;
    problem_.clear();
    if (where_.path.empty()) return 0;
    const char* path = where_.path.c_str();
    // Non-blocking, so that a FIFO in the file's place cannot hold up the start.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A file not there yet is created at the end. Anything else (no
        // permission, a file where a folder should be, a dangling link) is
        // left as it is.
        struct stat st;
        writable_ = errno == ENOENT && ::lstat(path, &st) != 0;
        return 0;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    // One byte more than a record tells a colour record from a longer file.
    unsigned char bytes[record_size + 1];
    const size_t got = read_some(fd, bytes, sizeof bytes);
    ::close(fd);
    held_size_ = take(bytes, got, held_);
    if (got > static_cast<size_t>(record_size)) {
        unwritable_why_ = not_a_record;
    } else {
        // A file the user made read-only keeps its content.
        writable_ = ::access(path, W_OK) == 0;
    }
    return take(bytes, got, record);
}

// Only colours the run changed are worth a word: a record the file did not
// hold whole is written as well when it can be, quietly.
bool config_file::refused(const char* why) {
    if (changed_) problem_ = "The colours were not saved in " + where_.path + ". " + why;
    return false;
}

// The folders between the base (which must exist: a missing home is not
// made up) and the file.
bool config_file::make_folders() const {
    const std::string& path = where_.path;
    const std::string& base = where_.base;
    if (path.compare(0, base.size(), base) != 0) return true;
    for (size_t slash = path.find('/', base.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool config_file::write(const unsigned char* record) {
    problem_.clear();
    // Unchanged by this run: nothing to save, and a record that another run
    // saved meanwhile stays.
    if (held_size_ == record_size && std::memcmp(record, held_, record_size) == 0) return true;
    changed_ = std::memcmp(record, taken_, record_size) != 0;
    if (where_.path.empty()) {
        if (changed_)
            problem_ = "The colours were not saved: there is no folder for them (HOME is not set).";
        return false;
    }
    if (!writable_) return refused(unwritable_why_);
    if (!make_folders()) return refused(cannot_write);
    // Through a link, the file it names is replaced and the link kept.
    std::string target = where_.path;
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    // What is there now decides, not what was there at the start: only a
    // colour record (or nothing) is replaced, and never the viewed file.
    struct stat old;
    bool had = false;
    const int now = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (now >= 0) {
        const char* why = nullptr;
        unsigned char bytes[record_size + 1];
        if (::fstat(now, &old) != 0 || !S_ISREG(old.st_mode))
            why = cannot_write;
        else if (const char* refusal = dos::output_refused(now))
            why = refusal;
        const size_t got = why ? 0 : read_some(now, bytes, sizeof bytes);
        ::close(now);
        if (!why && got > static_cast<size_t>(record_size)) why = not_a_record;
        if (why) return refused(why);
        if (got == static_cast<size_t>(record_size) && std::memcmp(bytes, record, got) == 0)
            return true; // it holds the record already
        had = true;
    } else if (errno != ENOENT) {
        return refused(cannot_write);
    }
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    ::unlink(temp.c_str()); // left by an earlier run that ended mid-write
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return refused(cannot_write);
    if (had) (void)::fchmod(fd, old.st_mode & 07777); // the user's permissions stay
    bool ok = write_all(fd, record, record_size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return refused(cannot_write);
    }
    std::memcpy(held_, record, record_size);
    std::memcpy(taken_, record, record_size);
    held_size_ = record_size;
    return true;
}
