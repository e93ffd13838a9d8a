// The page's geometry: how many columns a row has, how many rows of text a
// page has, and the width the display-line rule wraps at. Every count of
// rows or cells on the page comes from here, not from constants of its own.
#pragma once

#include "platform/console.h"

namespace viewer {

struct screen_geometry {
    // The buffers that hold one row or one page are sized for these.
    static constexpr int most_cols = dos::max_screen_cols;
    static constexpr int most_text_rows = dos::max_screen_rows - 2;

    // The page's rows begin on this screen row, below the menu and status
    // lines (rows from 1).
    static constexpr int first_row = 3;

    int cols = dos::screen_width; // cells of a row
    int text_rows = 23;           // rows between the status line and the screen's end
    int wrap = dos::screen_width; // a display line breaks once its column reaches this

    // The rows of a screen of `screen_rows`, less the menu and status lines,
    // within 1 .. most_text_rows.
    static int text_rows_of(int screen_rows) {
        const int r = screen_rows - 2;
        return r < 1 ? 1 : r > most_text_rows ? most_text_rows : r;
    }
    // The columns of a screen `screen_cols` wide, within 1 .. most_cols.
    static int cols_of(int screen_cols) {
        return screen_cols < 1 ? 1 : screen_cols > most_cols ? most_cols : screen_cols;
    }
};

} // namespace viewer
