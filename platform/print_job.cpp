// One printout: the destination opened or the command started, bytes
// delivered as the destination takes them, the command's end looked for
// without waiting (through a pidfd where the system has one).
#include "platform/print_job.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <vector>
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

// Commands left to finish their printouts: reaped once they have ended,
// never waited for.
std::vector<pid_t>& left_running() {
    static std::vector<pid_t> pids;
    return pids;
}

void reap_left() {
    auto& pids = left_running();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; }),
               pids.end());
}

} // namespace

bool print_job::start(kind_t kind, const std::string& target, int give_up_ms) {
    abandon();
    reap_left();
    problem_ = nullptr;
    used_ = 0;
    give_up_ms_ = give_up_ms;
    last_progress_ms_ = now_ms();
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
    if (child_ <= 0) return fail("The print command cannot be started.");
    child_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
    return true;
}

bool print_job::put(unsigned char byte) {
    if (fd_ < 0) return false;
    if (used_ == sizeof buf_ && !deliver()) return false;
    if (used_ == sizeof buf_) return fail("The printer did not answer in time.");
    buf_[used_++] = byte;
    if (used_ == sizeof buf_) return deliver();
    return true;
}

bool print_job::busy() {
    if (fd_ < 0 || used_ < sizeof buf_) return false;
    return deliver() && used_ == sizeof buf_;
}

bool print_job::deliver() {
    unsigned done = 0;
    while (done < used_) {
        ssize_t n = write_without_sigpipe(fd_, buf_ + done, used_ - done);
        if (n > 0) {
            done += static_cast<unsigned>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE)
            return fail("The print command did not take the whole printout.");
        if (n < 0 && errno != EAGAIN) return fail("The printer destination refused the printout.");
        break; // it takes nothing more now
    }
    if (done > 0) {
        std::memmove(buf_, buf_ + done, used_ - done);
        used_ -= done;
        last_progress_ms_ = now_ms();
    } else if (used_ > 0 && give_up_ms_ > 0 && now_ms() - last_progress_ms_ >= give_up_ms_) {
        return fail("The printer did not answer in time.");
    }
    return true;
}

print_job::ending print_job::end_step() {
    if (fd_ >= 0) {
        if (!deliver()) return ending::done;
        if (used_ > 0) return ending::sending;
        ::close(fd_);
        fd_ = -1;
    }
    if (child_ > 0 && !command_ended()) return ending::printing;
    return ending::done;
}

int print_job::wait_handle(bool* output) const {
    *output = fd_ >= 0;
    return fd_ >= 0 ? fd_ : child_fd_;
}

bool print_job::finish(int bound_ms) {
    const long long deadline = now_ms() + bound_ms;
    for (;;) {
        const ending e = end_step();
        if (e == ending::done) return problem_ == nullptr;
        if (now_ms() >= deadline) {
            if (e == ending::printing) {
                leave_running(); // it has every byte
                return true;
            }
            return fail("The printer did not answer in time.");
        }
        bool output = false;
        pollfd p = {wait_handle(&output), static_cast<short>(output ? POLLOUT : POLLIN), 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(deadline - now_ms(), 20)));
    }
}

bool print_job::command_ended() {
    int status = 0;
    pid_t r = ::waitpid(child_, &status, WNOHANG);
    while (r < 0 && errno == EINTR) r = ::waitpid(child_, &status, WNOHANG);
    if (r == 0) return false;
    child_ = -1;
    if (child_fd_ >= 0) ::close(child_fd_);
    child_fd_ = -1;
    // ECHILD: the program reaps its children itself; nothing to read.
    if (r > 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        fail("The print command reported a failure.");
    return true;
}

void print_job::leave_running() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    used_ = 0;
    if (child_ > 0) left_running().push_back(child_);
    child_ = -1;
    if (child_fd_ >= 0) ::close(child_fd_);
    child_fd_ = -1;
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
    if (child_fd_ >= 0) ::close(child_fd_);
    child_fd_ = -1;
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
