// Opening, taking over and giving back the terminal; input and timing.
#include "platform/term/terminal.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/backend.h"
#include "platform/char_class.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/mouse_driver.h"
#include "platform/screen.h"
#include "platform/screen_shown.h"
#include "platform/signal_end.h"
#include "platform/term/terminal_type.h"
#include "platform/term/tty_guard.h"

namespace dos {

namespace {

// Press and release reports with SGR coordinates (no motion): what the
// mouse driver needs, in the form that has no column limit.
const char mouse_on[] = "\x1b[?1000h\x1b[?1006h";
const char mouse_off[] = "\x1b[?1006l\x1b[?1000l";
// Long work that draws still reaches the display this often.
constexpr int64_t show_interval_ms = 100;

using backend::now_ms;

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A terminal type this machine has no description of (a newer terminal's,
// common after ssh): the closest one it has stands in, as other full-screen
// programs do, and the run says so at its end. Null when it has none.
const char* closest_known(const char* term, int fd, terminal_type* type) {
    for (const char* known : {"xterm-256color", "xterm", "vt100"})
        if (std::strcmp(term, known) != 0 && read_terminal_type(known, fd, type)) return known;
    return nullptr;
}

} // namespace

int terminal::open(std::string* why) {
    if (state_ != closed) return 0;
    std::string reason_text;
    const char* const asked = std::getenv("TERM");
    const char* t = asked;
    in_fd_ = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    out_fd_ = in_fd_ < 0 ? -1 : ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    terminal_type type;
    // Reasons read after the program's name ("qob: needs ...").
    if (out_fd_ < 0) {
        reason_text =
            std::string("needs a terminal: /dev/tty cannot be opened (") + strerror(errno) + ")";
    } else if (!t || !*t) {
        reason_text = "needs the terminal type: TERM is not set";
    } else if (!read_terminal_type(t, out_fd_, &type) &&
               !(t = closest_known(asked, out_fd_, &type))) {
        reason_text = std::string("does not know the terminal type TERM=") + asked;
    } else if (!type.usable) {
        reason_text =
            std::string("needs a terminal that can move the cursor; TERM=") + t + " cannot";
    } else {
        caps_.colors = set("NO_COLOR") ? 0 : type.colors;
        caps_.blink = type.blink;
        mouse_ = type.mouse && !set("QOB_NOMOUSE");
        terminfo_lines_ = type.rows;
        terminfo_cols_ = type.cols;
        solid_cursor_ = type.solid_cursor;
        normal_cursor_ = type.normal_cursor;
        cursor_reset_ = type.cursor_reset;
        // Signal handlers replay these bytes: mouse reporting off, cursor
        // shape (once changed), attributes and visibility back, the shell's
        // screen back (or, without an alternate screen, a clear one). CAN
        // first ends any control sequence the signal cut short.
        undo_start_ = std::string("\x18") + (mouse_ ? mouse_off : "");
        undo_end_ =
            type.sgr0 + type.cnorm + (type.leave_screen.empty() ? type.clear : type.leave_screen);
    }
    if (!reason_text.empty()) {
        if (why) *why = reason_text;
        if (in_fd_ >= 0) ::close(in_fd_);
        if (out_fd_ >= 0) ::close(out_fd_);
        in_fd_ = out_fd_ = -1;
        return 1;
    }
    term_name_ = t;
    fallback_note_.clear();
    if (t != asked)
        fallback_note_ = std::string(program_invocation_short_name) + ": TERM=" + asked +
                         " is not known here; the screen was drawn as for " + t + ".\n";
    // curses needs the user's character set to draw Unicode; elsewhere the
    // program keeps the locale it had, and frames use the line-drawing set.
    std::string before = std::setlocale(LC_CTYPE, nullptr);
    utf8_ = std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!utf8_) std::setlocale(LC_CTYPE, before.c_str());
    decoder_.set_utf8(utf8_);
    // Made before any other thread starts, so that a wake-up given before the
    // screen is first shown is kept for the first wait. Without it another
    // thread cannot end a wait early, and waits end on input alone.
    if (wake_fd_ < 0) wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state_ = opened;
    last_shown_ms_ = now_ms();
    shape_sent_ = -1;
    shape_changed_ = false;
    return 0;
}

namespace {
terminal* at_exit_terminal = nullptr;
void close_at_exit() {
    if (at_exit_terminal) at_exit_terminal->close();
}

// A stream of its own on a copy of fd for curses, or null (nothing left open).
FILE* copy_as_stream(int fd, const char* mode) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    FILE* stream = fdopen(copy, mode);
    if (!stream) ::close(copy);
    return stream;
}
} // namespace

bool terminal::take_over() {
    tcgetattr(out_fd_, &shell_modes_);
    // Handlers first: curses installs its own only where none is set.
    tty_guard::arm(out_fd_, shell_modes_, undo_start_ + undo_end_);
    if (!at_exit_terminal) {
        at_exit_terminal = this;
        std::atexit(close_at_exit);
    }
    curses_out_ = copy_as_stream(out_fd_, "w");
    curses_in_ = copy_as_stream(in_fd_, "r");
    curses_ =
        curses_out_ && curses_in_ ? newterm(term_name_.c_str(), curses_out_, curses_in_) : nullptr;
    if (!curses_) { // nothing can be shown; the program is given Esc keys
        if (curses_out_) std::fclose(curses_out_);
        if (curses_in_) std::fclose(curses_in_);
        curses_out_ = curses_in_ = nullptr;
        tty_guard::restore();
        tty_guard::disarm();
        state_ = failed;
        const char why[] = "The screen cannot be set up on this terminal.\n";
        write_exit_text(why, sizeof why - 1, true);
        return false;
    }
    set_term(curses_);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1); // we read the terminal; curses must not stop drawing for input
    // Ctrl-S, Ctrl-Q and Ctrl-V reach the program as keys.
    termios modes;
    if (tcgetattr(out_fd_, &modes) == 0) {
        modes.c_iflag &= ~(IXON | IXOFF);
        modes.c_lflag &= ~IEXTEN;
        tcsetattr(out_fd_, TCSANOW, &modes);
    }
    def_prog_mode();
    int pairs = 0;
    if (caps_.colors >= 8 && ::has_colors() && start_color() == OK)
        pairs = COLOR_PAIRS - 1 < 32767 ? COLOR_PAIRS - 1 : 32767;
    else
        caps_.colors = 0;
    painter_.start(caps_, utf8_, pairs);
    // Where each show's output gathers, to reach the terminal in one write.
    // Without it, curses writes as it goes.
    held_fd_ = memfd_create("qob-screen", MFD_CLOEXEC);
    state_ = shown;
    return true;
}

void terminal::give_back() {
    if (mouse_) write_tty(mouse_off);
    if (shape_changed_) write_tty(cursor_reset_);
    endwin();
    tty_guard::disarm();
    if (held_fd_ >= 0) ::close(held_fd_);
    held_fd_ = -1;
    delscreen(curses_);
    curses_ = nullptr;
    std::fclose(curses_out_);
    std::fclose(curses_in_);
    curses_out_ = curses_in_ = nullptr;
}

int terminal::close() {
    if (state_ == closed) return 0;
    const int result = state_ == failed ? 1 : 0;
    const bool was_shown = state_ == shown;
    if (state_ == shown) {
        // The last drawing, for terminals without an alternate screen; the
        // cursor's shape stays the user's unless the program changed it.
        hold_output();
        painter_.paint(screen(), false);
        send_held_output();
        give_back();
    }
    ::close(in_fd_);
    ::close(out_fd_);
    in_fd_ = out_fd_ = -1;
    state_ = closed;
    // Said once the screen is gone, where it stays readable.
    if (!fallback_note_.empty() && was_shown) exit_texts_.emplace_back(true, fallback_note_);
    fallback_note_.clear();
    std::vector<std::pair<bool, std::string>> texts;
    texts.swap(exit_texts_);
    for (const auto& t : texts) write_exit_text(t.second.data(), t.second.size(), t.first);
    return result;
}

int terminal::rows_available() const {
    if (state_ == shown) return LINES;
    winsize ws;
    if (out_fd_ >= 0 && ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return terminfo_lines_;
}

int terminal::cols_available() const {
    if (state_ == shown) return COLS;
    winsize ws;
    if (out_fd_ >= 0 && ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return terminfo_cols_;
}

void terminal::write_tty(const std::string& bytes) {
    tty_guard::write_all(out_fd_, bytes.data(), bytes.size());
}

// Resize and return from suspension, noticed by the signal handlers; and a
// request to end, which ends the run here. True when the terminal's contents
// are unknown: everything is to be sent again.
bool terminal::after_signals() {
    end_if_signalled();
    unsigned events = tty_guard::take_events();
    if (events & tty_guard::resumed) {
        // The handler gave the terminal back to the shell; curses takes it
        // again on the next refresh (modes, alternate screen, cursor).
        end_curses_quietly();
        if (mouse_) write_tty(mouse_on);
        shape_sent_ = -1;
    }
    // The window's size is asked at every show, not only after SIGWINCH: a
    // signal can be missed (one that came while curses set itself up, say),
    // and a size that differs from the screen's is a resize all the same.
    winsize ws;
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
        resize_term(ws.ws_row, ws.ws_col);
        events |= tty_guard::resized;
    }
    if (events & tty_guard::resized) resized_ = true;
    return events != 0;
}

// curses is told that the program's screen has been given back, which the
// stop handler has done already: endwin's own undoing goes to /dev/null.
// Sent to the terminal, it would leave the alternate screen a second time,
// which puts the cursor back where it was when the program first started,
// over what the shell has written since; the next refresh then saves that
// place as the one to come back to. Unsent, the refresh saves the cursor
// where the shell left it at the return, and the end comes back there.
void terminal::end_curses_quietly() {
    const int fd = fileno(curses_out_);
    const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = kept >= 0 && null >= 0 && dup3(null, fd, O_CLOEXEC) == fd;
    endwin();
    if (quiet) dup3(kept, fd, O_CLOEXEC);
    if (kept >= 0) ::close(kept);
    if (null >= 0) ::close(null);
}

// The user's cursor shape is left alone until the program asks for one.
void terminal::set_cursor_shape(int kind) {
    if (solid_cursor_.empty() || kind == _NOCURSOR || kind == shape_sent_) return;
    if (!shape_changed_) {
        shape_changed_ = true;
        tty_guard::set_undo(undo_start_ + cursor_reset_ + undo_end_);
    }
    emit(kind == _SOLIDCURSOR ? solid_cursor_ : normal_cursor_);
    shape_sent_ = kind;
}

// curses writes a screen update as it goes: a write at each cursor move,
// each change of the cursor's visibility, and whenever its small buffer is
// full (over a network each may be a packet). While held, its descriptor
// leads to a memory file instead, and the whole update then goes to the
// terminal in one write. Not after a return from suspension: that refresh
// sets the terminal's modes through the same descriptor.
bool terminal::hold_output() {
    held_ = held_fd_ >= 0 && !isendwin() && ::dup3(held_fd_, fileno(curses_out_), O_CLOEXEC) >= 0;
    return held_;
}

void terminal::send_held_output() {
    if (!held_) return;
    held_ = false;
    const int curses_fd = fileno(curses_out_);
    // The terminal again (the descriptor was a copy of out_fd_).
    if (::dup3(out_fd_, curses_fd, O_CLOEXEC) < 0) held_ = true; // held until it can be
    const off_t size = ::lseek(held_fd_, 0, SEEK_CUR);
    held_bytes_.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    const ssize_t got = size > 0 ? ::pread(held_fd_, &held_bytes_[0], held_bytes_.size(), 0) : 0;
    if (got > 0) tty_guard::write_all(out_fd_, held_bytes_.data(), static_cast<std::size_t>(got));
    if (ftruncate(held_fd_, 0) == 0) ::lseek(held_fd_, 0, SEEK_SET);
}

// Bytes of the program's own among curses' output: held with it.
void terminal::emit(const std::string& bytes) {
    if (held_)
        tty_guard::write_all(fileno(curses_out_), bytes.data(), bytes.size());
    else
        write_tty(bytes);
}

bool terminal::show() {
    // Whatever the outcome, the screen is now as shown as it can be: work
    // held until then may go (also when nothing can ever be shown).
    struct tell_shown {
        ~tell_shown() { dos::note_screen_shown(); }
    } told;
    const bool first = state_ == opened;
    if (first && !take_over()) return false;
    if (state_ != shown) return false;
    const bool full = after_signals();
    hold_output();
    if (first && mouse_) emit(mouse_on);
    set_cursor_shape(screen().cursor_kind);
    painter_.paint(screen(), full);
    send_held_output();
    last_shown_ms_ = now_ms();
    return true;
}

void terminal::drawn() {
    if (state_ != closed && now_ms() - last_shown_ms_ >= show_interval_ms) show();
}

// Keys go to the queue all at once; a button event ends the delivery, so
// that the program, which polls the buttons between waits, sees a press with
// the button down even when the release came in the same read. Without a
// wait (keys_only), a button event is left for the next wait: the program
// looks at the buttons once it has found no key, and only then waits.
int terminal::deliver(bool keys_only) {
    int n = 0;
    while (const input_event* next = decoder_.peek()) {
        if (next->kind == input_event::mouse && keys_only) break;
        input_event e;
        decoder_.next(&e);
        ++n;
        if (e.kind == input_event::key) {
            key_queue().push_back(e.code);
            continue;
        }
        mouse_driver_event(e.button, e.down, e.col, e.row);
        break;
    }
    return n;
}

// What arrives while the notice asks for a larger window was typed at the
// notice, not at a screen: no key acts unseen. (What came before the notice
// still acts; a lone Esc is settled now, since it too came at the notice.)
void terminal::drop_decoded() {
    decoder_.expire(INT64_MAX);
    input_event dropped;
    while (decoder_.next(&dropped)) {
    }
}

void terminal::read_terminal() {
    unsigned char buf[256];
    ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n > 0) {
        decoder_.feed(buf, static_cast<std::size_t>(n), now_ms());
        if (painter_.notice_up()) drop_decoded();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal is gone: the run ends as a hang-up asks, through the
        // program's own end (at once when that end is what is running).
        note_signal_end(SIGHUP);
        end_if_signalled();
        tty_guard::hang_up();
    }
}

bool terminal::poll_input() {
    if (state_ != shown) return false;
    end_if_signalled(); // work that looks for keys without waiting ends here too
    int n = 0;
    for (;;) {
        decoder_.expire(now_ms());
        n += deliver(true);
        pollfd fd = {in_fd_, POLLIN, 0};
        // Only what has arrived, and no further than the next button event.
        if (n > 0 || ::poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) break;
        read_terminal();
    }
    return n > 0;
}

bool terminal::wait_input(int timeout_ms, const backend::watch* watched, std::size_t n) {
    const bool got = wait_for_input(timeout_ms, watched, n);
    // Nothing is drawn while the program waits: the terminal is up to date
    // as the work that follows begins. That work reaches the terminal once
    // it has run a while, never at its first drawing: a short command's
    // screen goes in one write, at the next wait.
    last_shown_ms_ = now_ms();
    return got;
}

bool terminal::wait_for_input(int timeout_ms, const backend::watch* watched, std::size_t n) {
    if (!show()) {
        // Nothing can ever arrive: answer as a user pressing Esc would, so
        // that no loop waits forever for a key.
        key_queue().push_back(K_ESC);
        return true;
    }
    const int64_t end = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    std::vector<pollfd> fds;
    fds.reserve(3 + n);
    for (;;) {
        int64_t now = now_ms();
        decoder_.expire(now);
        if (deliver() > 0) return true;
        // Sleep until the terminal has input, a signal needs a repaint, the
        // program is woken, a watched handle is ready, the time is up, or a
        // lone Esc has settled.
        int wait = end < 0 ? -1 : static_cast<int>(end > now ? end - now : 0);
        int settle = decoder_.ms_to_expiry(now);
        if (settle >= 0 && (wait < 0 || settle < wait)) wait = settle;
        if (end >= 0 && now >= end && settle < 0) return false;
        fds.assign({{in_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}, {tty_guard::wake_fd(), POLLIN, 0}});
        for (std::size_t i = 0; i < n; ++i) fds.push_back({watched[i].fd, watched[i].events, 0});
        int ready = ::poll(fds.data(), fds.size(), wait);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) read_terminal();
        if (ready > 0 && (fds[2].revents & POLLIN)) {
            show();
            // The window's new size ends the wait, as input would: its
            // waiter learns of it (the screen has been sent again already).
            if (resized_) return deliver() > 0;
        }
        bool woken = false;
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count;
            ssize_t ignored = ::read(wake_fd_, &count, sizeof count);
            (void)ignored;
            woken = true;
        }
        for (std::size_t i = 3; i < fds.size(); ++i)
            if (fds[i].revents != 0) woken = true; // ready, hung up or closed: its task looks
        if (woken) {
            decoder_.expire(now_ms());
            return deliver() > 0;
        }
        if (end >= 0 && now_ms() >= end && decoder_.ms_to_expiry(now_ms()) < 0)
            return deliver() > 0;
    }
}

bool terminal::wait_wake(int timeout_ms) {
    const int fd = wake_fd_;
    if (fd < 0) {
        sleep_ms(static_cast<unsigned>(timeout_ms > 0 ? timeout_ms : 0));
        return false;
    }
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    uint64_t count;
    ssize_t ignored = ::read(fd, &count, sizeof count);
    (void)ignored;
    return true;
}

void terminal::wake() {
    const int fd = wake_fd_;
    if (fd < 0) return;
    const uint64_t one = 1;
    ssize_t ignored = ::write(fd, &one, sizeof one); // full: already awake
    (void)ignored;
}

void terminal::bell() {
    if (out_fd_ >= 0) write_tty("\a");
}

void terminal::sleep_ms(unsigned ms) {
    show();
    timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += static_cast<long>(ms % 1000) * 1000000;
    if (until.tv_nsec >= 1000000000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void terminal::exit_text(const char* text, std::size_t len, bool failure) {
    if (state_ == shown) {
        if (exit_texts_.empty() || exit_texts_.back().first != failure)
            exit_texts_.emplace_back(failure, std::string());
        exit_texts_.back().second.append(text, len);
    } else {
        write_exit_text(text, len, failure);
    }
}

// The program writes PC text with "\n\r" line ends: the user's terminal (or a
// file) gets plain lines, written at once, so that nothing of the program's
// waits in a stdio buffer for the end of the process. What standard output
// gets is code page 437, in the user's character set. What tells of a
// failure may name the system's files and folders: it stays in the system's
// characters, and nothing in it can act on the terminal (control
// characters, and bytes that are no character, show as '?').
void terminal::write_exit_text(const char* text, std::size_t len, bool failure) {
    std::string out;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    for (std::size_t i = 0; i < len; ++i) {
        const uint8_t ch = p[i];
        if (ch == '\r') continue;
        if (ch == '\n' || (ch >= 0x20 && ch < 0x7F)) {
            out += static_cast<char>(ch);
        } else if (!failure && ch >= 0x80) {
            if (utf8_)
                append_utf8(out, cp437_to_unicode(ch));
            else
                out += cp437_to_ascii(ch);
        } else if (failure && ch >= 0x80 && utf8_) {
            char32_t u = 0;
            const int n = utf8_length(p + i, len - i, &u);
            if (n > 0 && u >= 0xA0) {
                out.append(text + i, static_cast<std::size_t>(n));
                i += static_cast<std::size_t>(n) - 1;
            } else {
                out += '?';
            }
        } else {
            out += failure && ch >= 0xA0 ? static_cast<char>(ch) : '?';
        }
    }
    tty_guard::write_all(failure ? STDERR_FILENO : STDOUT_FILENO, out.data(), out.size());
}

} // namespace dos
