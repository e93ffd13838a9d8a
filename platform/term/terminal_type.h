// What the terminal type (TERM) tells about the terminal, read from terminfo
// without touching the terminal. Kept apart because terminfo's header
// defines macros (lines, bell, buttons, ...) that clash with ordinary names.
#pragma once

#include <string>

namespace dos {

struct terminal_type {
    bool usable = false; // a full-screen terminal that can move the cursor
    int colors = 0;
    int rows = 24; // terminfo lines
    int cols = 80; // terminfo columns
    bool blink = false;
    bool mouse = false;                                    // reports mouse buttons (kmous)
    std::string solid_cursor, normal_cursor, cursor_reset; // DECSCUSR, or ""
    std::string sgr0, cnorm, leave_screen, clear;
};

// Reads TERM's terminfo entry; false when there is none.
bool read_terminal_type(const char* term, int fd, terminal_type* t);

} // namespace dos
