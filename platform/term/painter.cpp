// The grid through curses, with the small-window notice.
#include "platform/term/painter.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/cp437.h"

extern "C" int tigetflag(const char*); // term.h's; the header's macros would clash

namespace dos {

namespace {

// Terminal colour -1..15 as an index into the pair table.
int pair_index(int fg, int bg) {
    return (fg + 1) * 17 + (bg + 1);
}

attr_t video_attributes(const cell_style& st) {
    attr_t a = A_NORMAL;
    if (st.bold) a |= A_BOLD;
    if (st.blink) a |= A_BLINK;
    if (st.reverse) a |= A_REVERSE;
    if (st.underline) a |= A_UNDERLINE;
    return a;
}

} // namespace

void painter::start(const display_caps& caps, bool utf8, int pairs) {
    caps_ = caps;
    utf8_ = utf8;
    pairs_ = pairs;
    pair_of_.assign(17 * 17, 0);
    next_pair_ = 1;
    notice_shown_ = false;
    first_paint_ = true;
}

short painter::pair_for(int fg, int bg) {
    // Pair 0 is grey (white) on black once colours start, and cannot change:
    // it serves the PC's normal attribute, leaving the others to the 63
    // pairs of an 8-colour terminal.
    if ((fg < 0 && bg < 0) || (fg == 7 && bg == 0)) return 0;
    short& p = pair_of_[pair_index(fg, bg)];
    if (p != 0) return p;
    if (next_pair_ > pairs_) {
        // Out of pairs: paint is told to start the table again. Meanwhile,
        // and when the screen alone needs more pairs than there are, a pair
        // with the same background stands in.
        if (may_reset_pairs_) pairs_ran_out_ = true;
        for (int f = -1; f < 16; ++f)
            if (short q = pair_of_[pair_index(f, bg)]) return q;
        return 0;
    }
    p = static_cast<short>(next_pair_++);
    init_pair(p, static_cast<short>(fg), static_cast<short>(bg));
    return p;
}

namespace {

void put_byte(bool utf8, int row, int col, uint8_t ch, attr_t a, short pair) {
    if (utf8) {
        wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(ch)), 0};
        cchar_t cc;
        setcchar(&cc, wc, a, pair, nullptr);
        mvadd_wch(row, col, &cc);
    } else if (char letter = cp437_line_drawing(ch)) {
        mvaddch(row, col, NCURSES_ACS(letter) | a | COLOR_PAIR(pair));
    } else {
        chtype c = static_cast<unsigned char>(cp437_to_ascii(ch));
        mvaddch(row, col, c | a | COLOR_PAIR(pair));
    }
}

// A Unicode character of `cells` cells, with its marks. The terminal's own
// width of it (its locale's) must agree with the cells the screen gives it,
// or the rest of the row would shift: else, and on a terminal that is not
// UTF-8, a '?' stands for what cannot be shown (a character code page 437
// has is shown as that). True when it took both cells of a wide one.
bool put_char(bool utf8, int row, int col, const glyph& g, int cells, attr_t a, short pair) {
    if (utf8 && wcwidth(static_cast<wchar_t>(g.code[0])) == cells) {
        wchar_t wc[2 + max_marks] = {static_cast<wchar_t>(g.code[0])};
        int n = 1;
        for (int i = 1; i <= max_marks && g.code[i] != 0; ++i)
            if (wcwidth(static_cast<wchar_t>(g.code[i])) == 0)
                wc[n++] = static_cast<wchar_t>(g.code[i]);
        cchar_t cc;
        setcchar(&cc, wc, a, pair, nullptr);
        mvadd_wch(row, col, &cc);
        return cells == 2;
    }
    const int ch = cells == 1 ? unicode_to_cp437(g.code[0]) : -1;
    put_byte(utf8, row, col, ch > 0 ? static_cast<uint8_t>(ch) : '?', a, pair);
    return false;
}

} // namespace

void painter::draw_row(const screen_state& s, int row) {
    const bool mono = s.monochrome();
    const int cols = s.cols < COLS ? s.cols : COLS;
    for (int col = 0; col < cols; ++col) {
        const cell& k = s.cells[row][col];
        const text_cell::kind_t kind = s.kinds[row][col];
        const glyph& g = s.glyphs[row][col]; // read only when kind is not byte
        cell_style st = style_for(k.attr, mono, caps_);
        if (st.invisible && st.bg >= 0) {
            // A blank shows only the background: any pair with it will do.
            st.fg = st.bg == 0 ? 7 : 0;
            st.reverse = false;
        }
        short pair = caps_.colors >= 8 ? pair_for(st.fg, st.bg) : 0;
        attr_t a = video_attributes(st);
        if (st.invisible || kind == text_cell::byte) {
            put_byte(utf8_, row, col, st.invisible ? ' ' : k.ch, a, pair);
        } else if (kind == text_cell::narrow) {
            put_char(utf8_, row, col, g, 1, a, pair);
        } else if (kind == text_cell::wide && col + 1 < cols &&
                   s.kinds[row][col + 1] == text_cell::continuation) {
            if (put_char(utf8_, row, col, g, 2, a, pair)) ++col; // its continuation goes with it
        } else {
            // Half a wide character, the other half covered (by a pop-up's
            // frame): the terminal shows a blank there too.
            put_byte(utf8_, row, col, ' ', a, pair);
        }
    }
}

void painter::draw_notice(int need_cols, int need_rows) {
    if (notice_shown_ && notice_lines_ == LINES && notice_cols_ == COLS) return;
    char text[96];
    std::snprintf(text, sizeof text, "Please make the window at least %dx%d (it is %dx%d)",
                  need_cols, need_rows, COLS, LINES);
    attrset(A_NORMAL);
    erase();
    // A window narrower than the notice has it wrapped at its blanks, so that
    // the sizes are read whole.
    const char* rest = text;
    for (int row = 0; row < LINES && COLS > 0 && *rest; ++row) {
        int n = static_cast<int>(std::strlen(rest));
        if (n > COLS) {
            n = COLS;
            while (n > 0 && rest[n] != ' ') --n;
            if (n == 0) n = COLS; // a word longer than the row: cut
        }
        mvaddnstr(row, 0, rest, n);
        rest += n;
        while (*rest == ' ') ++rest;
    }
    curs_set(0);
    refresh();
    notice_shown_ = true;
    notice_lines_ = LINES;
    notice_cols_ = COLS;
}

// The terminal's contents are unknown (the first paint, a resize, a return
// from suspension). curses clears the terminal first and then draws; where
// the terminal cannot clear to a background colour (no bce, as in tmux),
// clearing to the PC's black means a blank written in every cell before the
// text is written over it. Marking every cell of curses' picture of the
// terminal as holding what no screen shows makes it write each cell once.
void painter::forget_terminal() {
    if (tigetflag("bce") > 0) {
        clearok(curscr, TRUE);
        return;
    }
    cchar_t unknown;
    wchar_t wc[2] = {L'?', 0};
    setcchar(&unknown, wc, A_PROTECT | A_INVIS, 0, nullptr);
    for (int r = 0; r < getmaxy(curscr); ++r)
        for (int c = 0; c < getmaxx(curscr); ++c) mvwadd_wch(curscr, r, c, &unknown);
    clearok(curscr, FALSE);
    clearok(newscr, FALSE);
    clearok(stdscr, FALSE);
    // curses takes pair 0 (the PC's grey on black) for the colours the
    // terminal has after a reset, which only a clear would have set. Told
    // that the terminal shows an attribute no cell has, it resets the
    // terminal's attributes before the first cell and sends that cell's
    // colours, pair 0's included.
    if (caps_.colors >= 8 && pairs_ > 0) believe_unknown_attribute();
}

namespace {
int send_nothing(int ch) {
    return ch;
}
} // namespace

// curses takes A_PROTECT (which no cell has) for the terminal's current
// attribute; nothing is sent. (vid_attr would send its bytes too, through
// stdio to standard output, which is no part of the screen.)
void painter::believe_unknown_attribute() {
    vid_puts(A_PROTECT, 0, nullptr, send_nothing);
}

void painter::draw(screen_state& s, bool full) {
    if (full) forget_terminal();
    if (full || s.all_dirty) erase(); // rows beyond the mode's stay blank
    // A window that has just shrunk shows the grid's top left until its
    // owner fits it to the window.
    const int rows = s.rows < LINES ? s.rows : LINES;
    for (int r = 0; r < s.rows; ++r) {
        if (r < rows && (full || s.all_dirty || s.row_dirty[r])) draw_row(s, r);
        s.row_dirty[r] = false;
    }
    s.all_dirty = false;
}

bool painter::paint(screen_state& s, bool full) {
    // A grid that follows the window takes any window down to the least
    // one (a pop-up's loop may show it larger a while, cut at the window's
    // edges); a fixed one needs its own size.
    const int need_cols = s.fits_window ? min_screen_cols : s.cols;
    const int need_rows = s.fits_window ? min_screen_rows : s.rows;
    if (COLS < need_cols || LINES < need_rows) {
        draw_notice(need_cols, need_rows);
        return true;
    }
    if (notice_shown_ || first_paint_) {
        notice_shown_ = first_paint_ = false;
        full = true;
    }
    bool any_row = false;
    for (int r = 0; r < s.rows && !any_row; ++r) any_row = s.row_dirty[r];
    if (!full && !s.all_dirty && !any_row && !s.cursor_dirty) return false;
    draw(s, full);
    if (pairs_ran_out_) {
        // Every cell is sent anew: a pair given new colours does not change
        // the cells the terminal already shows.
        pairs_ran_out_ = false;
        pair_of_.assign(17 * 17, 0);
        next_pair_ = 1;
        may_reset_pairs_ = false;
        draw(s, true);
        may_reset_pairs_ = true;
    }
    s.cursor_dirty = false;
    const bool cursor_in = s.cursor_row <= LINES && s.cursor_col <= COLS;
    curs_set(s.cursor_kind == _NOCURSOR || !cursor_in ? 0 : 1);
    if (cursor_in) move(s.cursor_row - 1, s.cursor_col - 1);
    refresh();
    return true;
}

} // namespace dos
