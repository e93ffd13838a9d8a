// Puts the terminal back however the program ends: signal handlers that
// restore it with async-signal-safe calls only (precomputed bytes, write,
// tcsetattr), suspension with Ctrl-Z, and the resize and resume notices
// that the input loop acts on.
#pragma once

#include <cstddef>
#include <string>

#include <termios.h>

namespace dos::tty_guard {

// From now until disarm, every end of the program (a terminating or crash
// signal, Ctrl-Z) first writes `undo` to fd and sets the terminal modes
// back to `modes`. SIGINT, SIGTERM and SIGHUP are only noted for the main
// line (signal_end.h), which ends the run through the program's own end; a
// second one is the same request.
// Handlers go only where a signal still has its default action, so signals
// the user or the program ignore stay ignored.
void arm(int fd, const termios& modes, const std::string& undo);
// Replaces the bytes that undo the program's changes (it changed more).
void set_undo(const std::string& undo);
// Handlers back as they were.
void disarm();
// What the handlers do, for the main line's own fatal paths.
void restore();
// Restore what can be restored and end at once as a hang-up does (the
// terminal went away while the program's own end was running).
[[noreturn]] void hang_up();

// Writes all n bytes unless the terminal fails; async-signal-safe.
void write_all(int fd, const char* p, std::size_t n);

// Readable when a resize or a return from suspension awaits attention; poll
// it with the terminal.
int wake_fd();
enum event_bits : unsigned { resized = 1, resumed = 2 };
// The events since the last call (and empties the wake-up pipe).
unsigned take_events();

} // namespace dos::tty_guard
