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

// What a cell shows besides its code page 437 byte (console.h's text_cell
// without the byte and attribute, which `cells` hold).
struct glyph {
    text_cell::kind_t kind = text_cell::byte;
    char32_t code[1 + max_marks] = {};
};

class screen_state {
  public:
    int mode = C80;
    int rows = 25;
    int cursor_col = 1; // 1-based
    int cursor_row = 1;
    int cursor_kind = _NORMALCURSOR;
    int attr = 0x07; // attribute of clrscr and cprintf
    cell cells[max_screen_rows][screen_width];
    glyph glyphs[max_screen_rows][screen_width]; // kind byte: the cell is its byte alone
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
