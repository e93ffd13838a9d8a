// The one screen of the console: cells, mode, cursor and the key queue, shared
// by the console services and read by the backends that show it.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/console.h"

namespace dos {

struct cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const cell& o) const { return ch == o.ch && attr == o.attr; }
    bool operator!=(const cell& o) const { return !(*this == o); }
};

// The characters a cell shows when its kind is not byte (console.h's
// text_cell without the byte, attribute and kind, which `cells` hold).
struct glyph {
    char32_t code[1 + max_marks] = {};
};

class screen_state {
  public:
    int mode = C80;
    int rows = 25;
    int cols = screen_width;
    bool fits_window = false; // the mode's size is the window's, not a fixed one
    int cursor_col = 1;       // 1-based
    int cursor_row = 1;
    int cursor_kind = _NORMALCURSOR;
    int attr = 0x07; // attribute of clrscr and cprintf
    cell cells[max_screen_rows][max_screen_cols];
    // What each cell is; byte: the cell is its byte alone.
    text_cell::kind_t kinds[max_screen_rows][max_screen_cols] = {};
    // Read and written only for cells whose kind is not byte: a screen of
    // bytes leaves these pages untouched (each first touch costs a page
    // fault, and starting up pays for every one).
    glyph glyphs[max_screen_rows][max_screen_cols];
    // Rows changed since the backend last showed them; all_dirty after a mode
    // change. Backends clear these.
    bool row_dirty[max_screen_rows] = {};
    bool all_dirty = true;
    bool cursor_dirty = true;

    bool monochrome() const { return mode == MONO || mode == BW80; }
    const cell& at(int col, int row) const { return cells[row - 1][col - 1]; }
    text_cell text_at(int col, int row) const;
    void clear(uint8_t attribute);
};

// The single screen; backends read it to draw and tests to compare.
screen_state& screen();

// Keys waiting to be read, oldest first. Backends push, the console pops.
std::deque<uint16_t>& key_queue();

} // namespace dos
