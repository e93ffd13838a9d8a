// What a console backend supplies to the shared console and mouse driver.
// Exactly one backend is linked: the terminal one into qob and qob386, the
// in-memory one into the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos::backend {

int open(std::string* why); // 0, or non-zero with a reason
int close();          // restore the terminal; non-zero when it failed during the run; safe twice
bool has_colors();    // false selects the monochrome start mode (terminal: also under NO_COLOR)
int available_rows(); // rows the display has now (for mode 64)
// The window's size now (the text modes but 43/50 rows and 80x25 take it).
int window_cols();
int window_rows();
bool mouse_available(); // the display reports mouse buttons (terminal: not under QOB_NOMOUSE)
// See dos::pager_output: standard output when it is open and not a terminal
// (memory: what the test set), else -1.
int pager_output();

// Reads the input that has already arrived, without waiting and without
// showing the screen: keys go on the key queue, mouse events to the mouse
// driver. Returns true when something was delivered.
bool poll_input();
// A descriptor that ends a wait when it is ready (poll(2) events).
struct watch {
    int fd;
    short events;
};
// Show the screen, then read input for at most timeout_ms (-1: until some
// input arrives, one of the n watched descriptors is ready or wake() is
// called), pushing keys on the key queue and mouse events to the mouse
// driver. Returns true when input arrived.
bool wait_input(int timeout_ms, const watch* watched, std::size_t n);
// Whether the window has changed size since this was last asked (the
// screen has been sent again at its new size); a wait that sees the change
// ends with it.
bool take_resized();
// Ends the current or next wait_input early; safe from any thread.
void wake();
// Sleeps until wake() or the time is up, reading nothing; true when woken.
bool wait_wake(int timeout_ms);
// See dos::wait_handle_ready and dos::job_grace_ms.
bool wait_handle_ready(int handle, bool output, int timeout_ms);
int job_grace_ms();
// Called after drawing: show the screen if it has not been shown lately, so
// that long work (the index pass) still reaches the display.
void drawn();
// Show the screen now.
void show();
void bell();
void sleep_ms(unsigned ms);
int64_t now_ms(); // a clock that never goes back
// Whether now_ms() runs by itself (a real clock), rather than as a script
// lets time pass.
bool clock_runs();
// Text for the user's terminal after the program's screen is gone: for
// standard output, or for standard error (failure), in the order given.
void exit_text(const char* text, std::size_t len, bool failure);

} // namespace dos::backend
