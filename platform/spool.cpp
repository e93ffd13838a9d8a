// Copies data that cannot be sought into an unlinked temporary file.
#include "platform/spool.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/outputs.h"

namespace dos {

namespace {

constexpr unsigned spool_buffer = 64 * 1024;

std::string problem; // of the last copy, when the folder was at fault

std::string temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// An unlinked, read-write temporary file, or -1 with errno set.
int open_temp() {
    const std::string folder = temp_folder();
    const char* dir = folder.c_str();
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // File systems without O_TMPFILE: a named file, unlinked at once.
    std::string name = std::string(dir) + "/qob-spool-XXXXXX";
    fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// Spooling a long or endless pipe at start-up happens before the screen is
// set up: after a second, the user's terminal (standard error) is told how
// far it has come and how to stop it. Once the screen is shown (a FIFO
// chosen later) nothing is written behind its back. The line is cleared once the copy is done, and
// also when Ctrl-C (or another ending signal) stops the copy, so that what
// the shell prints next starts on a clean line.
const char clear_line[] = "\r                                                            \r";

// Standard error may be gone; nothing is to be done about that here.
bool to_user(const char* text, size_t n) {
    return ::write(2, text, n) == static_cast<ssize_t>(n);
}

void cleared_and_ended(int sig) {
    to_user(clear_line, sizeof clear_line - 1);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

class spool_progress {
  public:
    void copied(unsigned long long bytes) {
        const double now = seconds();
        if (now < next_ || backend::showing()) return;
        next_ = now + 0.5;
        if (!shown_) {
            if (!::isatty(2)) return;
            take_signals();
            shown_ = true;
        }
        char line[96];
        int n = std::snprintf(line, sizeof line,
                              "\rqob: reading piped data: %llu MB (Ctrl-C stops)", bytes >> 20);
        if (n > 0) to_user(line, static_cast<size_t>(n));
    }
    ~spool_progress() {
        if (!shown_) return;
        to_user(clear_line, sizeof clear_line - 1);
        for (int i = 0; i < signal_count; ++i)
            if (taken_[i]) ::signal(signals[i], SIG_DFL);
    }

  private:
    static constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    static constexpr int signal_count = 4;

    // Only signals left to their default action: one the user ignores stays
    // ignored.
    void take_signals() {
        for (int i = 0; i < signal_count; ++i) {
            struct sigaction old {};
            taken_[i] = ::sigaction(signals[i], nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
                        ::signal(signals[i], cleared_and_ended) != SIG_ERR;
        }
    }
    static double seconds() {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
    }
    double next_ = seconds() + 1.0;
    bool shown_ = false;
    bool taken_[signal_count] = {};
};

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

const char* spool_problem() {
    return problem.empty() ? nullptr : problem.c_str();
}

int spool_to_temp(int source) {
    problem.clear();
    int fd = open_temp();
    if (fd < 0)
        return folder_failed(-1, making, errno == ENOENT ? e_path_not_found : errno_to_dos(errno));
    int temp = dos::dup(fd); // a handle above 2, like every other
    ::close(fd);
    if (temp < 0) return -1;
    // A fresh file, and no other, by the one check of every output.
    if (const char* why = output_refused(temp)) {
        problem = std::string(making) + temp_folder() + ": " + why;
        return give_up(temp, e_access_denied);
    }

    std::unique_ptr<char[]> buf(new char[spool_buffer]);
    spool_progress progress;
    unsigned long long total = 0;
    for (;;) {
        unsigned got = 0;
        int err = _dos_read(source, buf.get(), spool_buffer, &got);
        // A source read without waiting ends where it would have to wait.
        const bool drained = err == e_lock_violation;
        if (err != e_ok && !drained) return give_up(temp, err);
        if (got > 0 && dos::write(temp, buf.get(), got) != static_cast<int>(got))
            return folder_failed(temp, writing, doserrno());
        if (got == 0 || drained) break;
        total += got;
        progress.copied(total);
    }
    if (dos::lseek(temp, 0, SEEK_SET) != 0) return give_up(temp, doserrno());
    return temp;
}

} // namespace dos
