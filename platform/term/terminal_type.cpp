// terminfo look-ups for the terminal backend.
#include "platform/term/terminal_type.h"

// Loads one terminfo entry, copies what is wanted into a plain struct and frees the entry again.
// The look-up helpers read whichever entry setupterm made current, so they work only between that
// call and del_curterm.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace dos {

namespace {

std::string string_cap(const char* name) {
    const char* s = tigetstr(const_cast<char*>(name));
    // Null means the capability is absent, -1 that the name is no string capability; both become
    // "".
    return s && s != reinterpret_cast<const char*>(-1) ? s : "";
}

int number_cap(const char* name) {
    return tigetnum(const_cast<char*>(name));
}
bool flag_cap(const char* name) {
    return tigetflag(const_cast<char*>(name)) > 0;
}

} // namespace

bool read_terminal_type(const char* term, int fd, terminal_type* t) {
    int err = 0;
    // Given err, setupterm returns on failure instead of printing and exiting; *t is then
    // untouched.
    if (setupterm(term, fd, &err) != OK) return false;
    *t = terminal_type{};
    t->usable = !string_cap("cup").empty() && !flag_cap("hc") && !flag_cap("gn");
    t->colors = number_cap("colors") > 0 ? number_cap("colors") : 0;
    t->rows = number_cap("lines") > 0 ? number_cap("lines") : 24;
    t->cols = number_cap("cols") > 0 ? number_cap("cols") : 80;
    t->blink = !string_cap("blink").empty();
    t->mouse = !string_cap("kmous").empty();
    std::string ss = string_cap("Ss");
    t->cursor_reset = string_cap("Se");
    // Shapes are filled in only when the terminal can also reset them.
    if (!ss.empty() && !t->cursor_reset.empty()) {
        // Blinking block for the solid cursor, blinking underline for the
        // normal one, as the PC's hardware cursor blinks.
        t->solid_cursor = tiparm(ss.c_str(), 1);
        t->normal_cursor = tiparm(ss.c_str(), 3);
    }
    t->sgr0 = string_cap("sgr0");
    t->cnorm = string_cap("cnorm");
    t->leave_screen = string_cap("rmcup");
    t->clear = string_cap("clear");
    // The strings in *t are copies, so they outlive the entry.
    del_curterm(cur_term);
    return true;
}

} // namespace dos
