// Ending signals (SIGINT, SIGTERM, SIGHUP, and the terminal going away) end
// the run through the program's own end, not at once: the handler only
// notes the signal, and the main line, in the wait where it notices it, runs
// the program's end, puts the terminal back and dies of that signal (the
// exit status is then 128 + its number).
#pragma once

#include <csignal>

namespace dos {

// Every signal but the faults of the program's own (SIGSEGV, SIGBUS, ...):
// those that come from outside, which a thread may put off.
sigset_t outside_signals();

// The program's own end for a run ended by a signal (its record, its files,
// its screen), called once on the main line (nullptr: none). The signal's
// number is passed on.
void at_signal_end(void (*normal_end)(int sig));
// Async-signal-safe: the run is to end by `sig`. A request made while one
// is pending, or while the end runs, is the same request: the first signal
// decides how the run ends.
void note_signal_end(int sig);
// The signal noted and not yet acted on, or 0.
int signal_end_pending();
// Main line only, from the waits: when a signal has been noted, ends the run
// by it and does not return. While that end runs, it returns at once.
void end_if_signalled();

} // namespace dos
