// The terminal backend (first cut): ncursesw on /dev/tty shows the grid; keys
// are read as bytes from the terminal.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/backend.h"
#include "platform/keycodes.h"
#include "platform/screen.h"

namespace dos::backend {

namespace {
FILE* tty_out = nullptr;
FILE* tty_in = nullptr;
SCREEN* term = nullptr;
bool active = false;
std::string pending_exit_text;

const short dos_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void start() {
    if (active || !term) return;
    active = true;
    set_term(term);
    cbreak();
    noecho();
    nonl();
    if (has_colors()) {
        start_color();
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg)
                init_pair(static_cast<short>(1 + bg * 8 + fg), dos_to_curses[fg], dos_to_curses[bg]);
    }
}

void show() {
    start();
    screen_state& s = screen();
    for (int r = 0; r < s.rows; ++r) {
        if (!s.all_dirty && !s.row_dirty[r]) continue;
        for (int c = 0; c < screen_width; ++c) {
            const cell& k = s.cells[r][c];
            chtype ch = (k.ch >= 0x20 && k.ch < 0x7F) ? k.ch : (k.ch == 0 ? ' ' : '?');
            int fg = k.attr & 7, bg = (k.attr >> 4) & 7;
            chtype a = ::has_colors() ? COLOR_PAIR(1 + bg * 8 + fg) : 0;
            if (k.attr & 8) a |= A_BOLD;
            if (k.attr & 0x80) a |= A_BLINK;
            mvaddch(r, c, ch | a);
        }
        s.row_dirty[r] = false;
    }
    s.all_dirty = false;
    curs_set(s.cursor_kind == 0 ? 0 : (s.cursor_kind == 1 ? 2 : 1));
    move(s.cursor_row - 1, s.cursor_col - 1);
    refresh();
}
} // namespace

int open(std::string* why) {
    tty_out = std::fopen("/dev/tty", "w");
    tty_in = std::fopen("/dev/tty", "r");
    if (!tty_out || !tty_in) {
        if (why) *why = "qob needs a terminal: /dev/tty cannot be opened";
        return 1;
    }
    const char* t = std::getenv("TERM");
    if (!t || !*t || std::strcmp(t, "dumb") == 0) {
        if (why) *why = "qob needs a full-screen terminal: TERM is unset or dumb";
        return 1;
    }
    term = newterm(t, tty_out, tty_in);
    if (!term) {
        if (why) *why = std::string("qob does not know the terminal type TERM=") + t;
        return 1;
    }
    endwin(); // nothing shown until the first drawing is displayed
    return 0;
}

void close() {
    if (active) {
        endwin();
        active = false;
    }
    if (!pending_exit_text.empty()) {
        std::fwrite(pending_exit_text.data(), 1, pending_exit_text.size(), stdout);
        std::fflush(stdout);
        pending_exit_text.clear();
    }
}

bool has_colors() { return term && ::has_colors(); }
int available_rows() { return term ? LINES : 25; }
bool mouse_available() { return false; }

void wait_input(int timeout_ms) {
    show();
    int fd = fileno(tty_in);
    struct pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return;
    unsigned char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == 0x1B && i + 2 < n && (buf[i + 1] == '[' || buf[i + 1] == 'O')) {
            uint16_t k = 0;
            switch (buf[i + 2]) {
            case 'A': k = K_UP; break;
            case 'B': k = K_DOWN; break;
            case 'H': k = K_HOME; break;
            case 'F': k = K_END; break;
            case '5': k = K_PGUP; break;
            case '6': k = K_PGDN; break;
            }
            if (k) {
                key_queue().push_back(k);
                i += (buf[i + 2] == '5' || buf[i + 2] == '6') ? 3 : 2;
                continue;
            }
        }
        uint16_t k = key_for_ascii(buf[i]);
        if (k) key_queue().push_back(k);
    }
}

void drawn() {}
void bell() { std::fputc('\a', tty_out), std::fflush(tty_out); }
void sleep_ms(unsigned ms) {
    show();
    ::usleep(ms * 1000);
}
void exit_text(const char* text, std::size_t len) {
    if (active)
        pending_exit_text.append(text, len);
    else
        std::fwrite(text, 1, len, stdout);
}

} // namespace dos::backend
