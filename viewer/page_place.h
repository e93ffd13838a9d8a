// The page's place in the file: the byte a page is drawn from and the bytes
// each of its rows begins with, the display line after it, and the byte and
// column the last placement counted. The viewer holds one; the window holds
// the bytes.
#pragma once

#include <cstdint>

#include "viewer/screen_geometry.h"

namespace viewer {

class page_place {
  public:
    // While a page is drawn, the byte number at the window's place (byte 1
    // before the first load); after a move, where the next page begins.
    int64_t pos = 1;
    // The page's first byte, and its offset in the window when it was drawn.
    int64_t top_pos = 1;
    int64_t top_offset = 0;
    // After a page has been drawn, the display line after it: its top line
    // is line - text_rows. After start_at_byte, the line that holds pos.
    int64_t line = 1;
    // False while the page lies beyond the part of the index built so far
    // (a new width or rule counts the file again): line then counts only the
    // rows drawn since, until the pass reaches top_pos and the line is filled
    // in. Moves that go back by lines wait for that.
    bool line_known = true;
    int64_t line_before = 0; // line before the last move by the index
    int column = 0;          // the column of pos's line that the placement reached
    int row = 0;             // the row being drawn (0 = the page's first)

    // A page begins at `top` (at `offset` in the window): pos there, no
    // row drawn yet.
    void begin_page(int64_t top, int64_t offset) {
        pos = top_pos = top;
        top_offset = offset;
        row = 0;
        starts_[0] = top;
    }
    // The row being drawn has ended at pos, where the next one begins.
    void end_row() {
        starts_[++row] = pos;
        ++line;
    }
    // The first byte of page row r (0 .. rows), and the bytes [first, next)
    // of the row on screen row `screen_row` (the page's rows are
    // screen_geometry::first_row on; one outside them is the nearest).
    int64_t row_start(int r) const { return starts_[r]; }
    struct row_bytes {
        int64_t first, next;
    };
    row_bytes bytes_of_screen_row(int screen_row, int text_rows) const;

    // The page counted as drawn from pos, which start_at_byte placed: line
    // becomes the line after it, at most the total plus a page when the
    // total is known (total < 0: not yet).
    void as_if_drawn(int text_rows, int64_t total);
    // The line after a page is at most the total plus one page.
    void limit_line(int64_t total, int text_rows) {
        if (line > total + text_rows) line = total + text_rows;
    }

    // As a file's first page finds it.
    void reset();

  private:
    int64_t starts_[screen_geometry::most_text_rows + 1] = {};
};

} // namespace viewer
