// The console backend of the real programs: the controlling terminal.
#include "platform/backend.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "platform/term/terminal.h"

namespace dos::backend {

namespace {
// Shared by the functions below: open only readies it, the first show, wait or sleep takes the
// screen over, and close gives it back.
terminal tty;
} // namespace

int open(std::string* why) {
    return tty.open(why);
}
int close() {
    return tty.close();
}
bool has_colors() {
    return tty.has_colors();
}
int available_rows() {
    return tty.rows_available();
}
int window_cols() {
    return tty.cols_available();
}
int window_rows() {
    return tty.rows_available();
}
bool mouse_available() {
    return tty.mouse_available();
}
// isatty also fails on a closed descriptor, so fcntl first checks that descriptor 1 is open; only
// then does "no terminal" mean redirected output.
int pager_output() {
    return ::fcntl(1, F_GETFD) != -1 && !::isatty(1) ? 1 : -1;
}
bool poll_input() {
    return tty.poll_input();
}
bool wait_input(int timeout_ms, const watch* watched, std::size_t n) {
    return tty.wait_input(timeout_ms, watched, n);
}
bool wait_wake(int timeout_ms) {
    return tty.wait_wake(timeout_ms);
}
// A hang-up or error counts as ready too, so the caller's next read or write meets it; a timeout
// or an interrupting signal gives false.
bool wait_handle_ready(int handle, bool output, int timeout_ms) {
    pollfd p = {handle, static_cast<short>(output ? POLLOUT : POLLIN), 0};
    return ::poll(&p, 1, timeout_ms) > 0;
}
// A job that ends within this is never seen; one that runs on answers Esc
// well within 100 ms.
int job_grace_ms() {
    return 50;
}
bool take_resized() {
    return tty.take_resized();
}
void wake() {
    tty.wake();
}
// Shows only once 100 ms have passed since the last show or wait.
void drawn() {
    tty.drawn();
}
void show() {
    tty.show_now();
}
void bell() {
    tty.bell();
}
void sleep_ms(unsigned ms) {
    tty.sleep_ms(ms);
}
// Monotonic, so setting the clock moves no deadline; 2 s and 345678901 ns give 2345.
int64_t now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
bool clock_runs() {
    return true;
}
void exit_text(const char* text, std::size_t len, bool failure) {
    tty.exit_text(text, len, failure);
}

} // namespace dos::backend
