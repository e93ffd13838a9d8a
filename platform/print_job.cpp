// One printout: the destination opened or the command started, bytes streamed
// with a bounded wait, the command waited for with a bounded wait.
#include "platform/print_job.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/outputs.h"

extern char** environ;

namespace dos {

namespace {

long long now_ms() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void sleep_ms(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    ::nanosleep(&ts, nullptr);
}

// A write to a command that has stopped reading must fail with EPIPE, not
// end the program with SIGPIPE: the signal is held back while writing and a
// SIGPIPE the write raised is taken off again.
ssize_t write_without_sigpipe(int fd, const void* p, size_t n) {
    sigset_t pipe_set, old_mask, pending;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_set, &old_mask);
    ssize_t r = ::write(fd, p, n);
    int err = errno;
    if (r < 0 && err == EPIPE && !was_pending) {
        timespec zero{0, 0};
        sigtimedwait(&pipe_set, nullptr, &zero);
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    errno = err;
    return r;
}

// Starts argv with its standard input reading *write_end's pipe, its output
// thrown away (it must not draw over the screen), in a process group of its
// own so that a stalled pipeline can be ended whole.
pid_t spawn(const char* const argv[], int* write_end) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[0], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&at, &none);
    posix_spawnattr_setsigdefault(&at, &all);
    posix_spawnattr_setpgroup(&at, 0);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    int err = posix_spawn(&pid, argv[0], &fa, &at, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    ::close(p[0]);
    if (err != 0) {
        ::close(p[1]);
        return -1;
    }
    ::fcntl(p[1], F_SETFL, O_NONBLOCK);
    *write_end = p[1];
    return pid;
}

} // namespace

bool print_job::start(kind_t kind, const std::string& target, int give_up_ms) {
    abandon();
    problem_ = nullptr;
    used_ = 0;
    give_up_ms_ = give_up_ms;
    if (kind == to_file) {
        // Never the viewed file or the terminal: by the name, then (a name
        // may have come to lead elsewhere) by the file opened.
        if (const char* why = output_refused(target.c_str())) return fail(why);
        // Non-blocking: a FIFO nobody reads, or a device that is not there,
        // fails now instead of holding the program.
        fd_ = ::open(target.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd_ < 0) return fail("The printer destination cannot be opened.");
        if (const char* why = output_refused(fd_)) return fail(why);
        return true;
    }
    const char* shell_argv[] = {"/bin/sh", "-c", target.c_str(), nullptr};
    const char* program_argv[] = {target.c_str(), nullptr};
    child_ = spawn(kind == to_shell ? shell_argv : program_argv, &fd_);
    return child_ > 0 || fail("The print command cannot be started.");
}

bool print_job::put(unsigned char byte) {
    if (fd_ < 0) return false;
    buf_[used_++] = byte;
    return used_ < sizeof buf_ || flush();
}

bool print_job::flush() {
    unsigned done = 0;
    long long last_progress = now_ms();
    while (done < used_) {
        ssize_t n = write_without_sigpipe(fd_, buf_ + done, used_ - done);
        if (n > 0) {
            done += static_cast<unsigned>(n);
            last_progress = now_ms();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE)
            return fail("The print command did not take the whole printout.");
        if (n < 0 && errno != EAGAIN) return fail("The printer destination refused the printout.");
        long long left = last_progress + give_up_ms_ - now_ms();
        if (left <= 0) return fail("The printer did not answer in time.");
        pollfd pfd{fd_, POLLOUT, 0};
        ::poll(&pfd, 1, static_cast<int>(left));
    }
    used_ = 0;
    return true;
}

bool print_job::finish() {
    if (fd_ < 0) return problem_ == nullptr;
    if (!flush()) return false;
    ::close(fd_);
    fd_ = -1;
    return child_ < 0 || wait_for_command();
}

bool print_job::wait_for_command() {
    long long deadline = now_ms() + give_up_ms_;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(child_, &status, WNOHANG);
        if (r < 0 && errno == EINTR) continue;
        if (r != 0) {
            child_ = -1;
            // ECHILD: the program reaps its children itself; nothing to read.
            bool failed = r > 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
            return !failed || fail("The print command reported a failure.");
        }
        if (now_ms() >= deadline) return fail("The printer did not answer in time.");
        sleep_ms(5);
    }
}

bool print_job::fail(const char* why) {
    if (!problem_) problem_ = why;
    abandon();
    return false;
}

void print_job::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    used_ = 0;
    if (child_ > 0) stop_command();
}

// Ends the command's whole process group: politely, then for certain.
void print_job::stop_command() {
    ::kill(-child_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(child_, nullptr, WNOHANG) == child_) {
            child_ = -1;
            return;
        }
        if (i == 40) ::kill(-child_, SIGKILL);
        sleep_ms(5);
    }
    child_ = -1; // not reaped: it would not even die of SIGKILL
}

} // namespace dos
