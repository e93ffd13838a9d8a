// The deferred end of a run by SIGINT, SIGTERM or SIGHUP.
#include "platform/signal_end.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/console.h"
#include "platform/printer.h"

namespace dos {

namespace {
volatile sig_atomic_t pending = 0;
bool ending = false; // the end is running: what it draws must not start it again
void (*program_end)(int) = nullptr;
} // namespace

sigset_t outside_signals() {
    sigset_t set;
    sigfillset(&set);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        sigdelset(&set, fault);
    return set;
}

void at_signal_end(void (*normal_end)(int)) {
    program_end = normal_end;
}

// The first request decides how the run ends; those after it ask the same.
void note_signal_end(int sig) {
    if (pending == 0) pending = sig;
}

int signal_end_pending() {
    return pending;
}

void end_if_signalled() {
    const int sig = pending;
    if (sig == 0 || ending) return;
    ending = true;
    if (program_end) program_end(sig);
    console_close(); // the terminal as it was, if the program's end has not put it back
    printer_finish();
    // Die of the signal itself, so that the shell sees how the run ended. No
    // destructor runs: threads still working (the index pass) simply stop.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

} // namespace dos
