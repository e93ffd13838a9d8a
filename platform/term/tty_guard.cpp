// Signal handlers and the precomputed restore of the terminal.
#include "platform/term/tty_guard.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/signal_end.h"

namespace dos::tty_guard {

namespace {

// Everything the handlers read is set before `armed`. The undo bytes are
// double-buffered: a new set is written to the buffer not in use, then
// undo_in_use switches to it in one store.
volatile sig_atomic_t armed = 0;
int out_fd = -1;
termios shell_modes;
char undo_bytes[2][512];
std::size_t undo_length[2] = {};
volatile sig_atomic_t undo_in_use = 0;
int wake_pipe[2] = {-1, -1};
// One flag per event: each is only ever set by handlers and cleared here.
volatile sig_atomic_t resize_seen = 0, resume_seen = 0;

// Default action: end the program. Those that dump core are the crash
// signals. The first three are how a user or the system asks the program to
// end: it ends through its own end, once the main line notices them.
const int ending_signals[] = {SIGHUP,  SIGINT,  SIGTERM, SIGQUIT, SIGPIPE, SIGALRM,
                              SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS,
                              SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS};
constexpr int n_ending = sizeof ending_signals / sizeof ending_signals[0];
constexpr int n_asked = 3;
struct sigaction previous_ending[n_ending];
struct sigaction previous_tstp, previous_winch, previous_cont;
bool installed_ending[n_ending] = {};
bool installed_tstp = false;

void wake_main_line() {
    if (wake_pipe[1] >= 0) {
        char b = 0;
        ssize_t ignored = ::write(wake_pipe[1], &b, 1); // full pipe: already awake
        (void)ignored;
    }
}

void notify(volatile sig_atomic_t& flag) {
    flag = 1;
    wake_main_line();
}

void set_handler(int sig, void (*fn)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Restore, then let the signal do what it would have done, so that the exit
// status (or core dump) tells the truth.
[[noreturn]] void on_ending(int sig) {
    restore();
    set_handler(sig, SIG_DFL, 0);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);
}

// Asked to end: noted for the main line, which ends the run through the
// program's own end. Asked again (closing a terminal sends SIGHUP twice, the
// kernel's and the shell's), it is the same request: the end, which saves
// the colours, runs once and whole. The main line notices soon, as every
// loop waits in the one wait and every long job answers there.
void on_end_asked(int sig) {
    int saved_errno = errno;
    note_signal_end(sig);
    wake_main_line();
    errno = saved_errno;
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped.
void on_stop(int) {
    int saved_errno = errno;
    restore();
    set_handler(SIGTSTP, SIG_DFL, 0);
    unblock(SIGTSTP);
    raise(SIGTSTP); // stops here until continued
    set_handler(SIGTSTP, on_stop, SA_RESTART);
    notify(resume_seen);
    errno = saved_errno;
}

void on_continue(int) {
    int saved_errno = errno;
    notify(resume_seen);
    errno = saved_errno;
}

void on_resize(int) {
    int saved_errno = errno;
    notify(resize_seen);
    errno = saved_errno;
}

bool has_default_action(int sig) {
    struct sigaction now;
    return sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
           now.sa_handler == SIG_DFL;
}

} // namespace

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void arm(int fd, const termios& modes, const std::string& undo) {
    disarm();
    out_fd = fd;
    shell_modes = modes;
    set_undo(undo);
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    resize_seen = resume_seen = 0;
    armed = 1;
    for (int i = 0; i < n_ending; ++i) {
        installed_ending[i] = has_default_action(ending_signals[i]);
        if (!installed_ending[i]) continue;
        sigaction(ending_signals[i], nullptr, &previous_ending[i]);
        set_handler(ending_signals[i], i < n_asked ? on_end_asked : on_ending, 0);
    }
    installed_tstp = has_default_action(SIGTSTP);
    if (installed_tstp) {
        sigaction(SIGTSTP, nullptr, &previous_tstp);
        set_handler(SIGTSTP, on_stop, SA_RESTART);
    }
    sigaction(SIGWINCH, nullptr, &previous_winch);
    sigaction(SIGCONT, nullptr, &previous_cont);
    set_handler(SIGWINCH, on_resize, SA_RESTART);
    set_handler(SIGCONT, on_continue, SA_RESTART);
}

void set_undo(const std::string& undo) {
    int next = 1 - undo_in_use;
    std::size_t n = undo.size() < sizeof undo_bytes[0] ? undo.size() : sizeof undo_bytes[0];
    std::memcpy(undo_bytes[next], undo.data(), n);
    undo_length[next] = n;
    undo_in_use = next;
}

void disarm() {
    if (!armed) return;
    for (int i = 0; i < n_ending; ++i)
        if (installed_ending[i]) sigaction(ending_signals[i], &previous_ending[i], nullptr);
    if (installed_tstp) sigaction(SIGTSTP, &previous_tstp, nullptr);
    sigaction(SIGWINCH, &previous_winch, nullptr);
    sigaction(SIGCONT, &previous_cont, nullptr);
    armed = 0;
}

void restore() {
    if (!armed) return;
    int i = undo_in_use;
    write_all(out_fd, undo_bytes[i], undo_length[i]);
    tcsetattr(out_fd, TCSANOW, &shell_modes);
}

void hang_up() {
    on_ending(SIGHUP);
}

int wake_fd() {
    return wake_pipe[0];
}

unsigned take_events() {
    char buf[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
    unsigned events = 0;
    if (resize_seen) {
        resize_seen = 0;
        events |= resized;
    }
    if (resume_seen) {
        resume_seen = 0;
        events |= resumed;
    }
    return events;
}

} // namespace dos::tty_guard
