// Console services over the one cell grid: rectangles, cursor, modes, keys
// and speaker. Backend-neutral; the backend only shows the grid and reads input.
#include "platform/console.h"

#include <algorithm>
#include <cstring>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/backend.h"
#include "platform/cell_style.h"
#include "platform/cp437.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/screen_row.h"
#include "platform/signal_end.h"

namespace dos {

namespace {

// The one grid and cursor state that the functions below share. Callers count columns and rows
// from 1 while the arrays count from 0, hence the - 1 at each index.
screen_state the_screen;
std::deque<uint16_t> the_keys;
// The mode textmode(LASTMODE) goes back to.
int previous_mode = C80;
bool opened = false;

// Corners are inclusive, so left == right is one column. A rectangle that reaches past the grid is
// refused whole, not clipped.
bool valid_rect(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && left <= right && top <= bottom && right <= the_screen.cols &&
           bottom <= the_screen.rows;
}

int clamp_to(int n, int least, int most) {
    return n < least ? least : n > most ? most : n;
}

// The grid's size in `mode`: 80 columns of 43/50 rows or of 25, else the
// window's.
void size_for_mode(int mode) {
    // Also read later by fit_window and window_size_changed: a mode of fixed size never follows
    // the window.
    the_screen.fits_window = mode != C4350 && mode != C80X25;
    if (the_screen.fits_window) {
        the_screen.cols = clamp_to(backend::window_cols(), min_screen_cols, max_screen_cols);
        the_screen.rows = clamp_to(backend::window_rows(), min_screen_rows, max_screen_rows);
        return;
    }
    the_screen.cols = screen_width;
    // Rounded down to a size the mode has: 60 rows give 50, 47 give 43, 30 give 25.
    const int have = mode == C4350 ? backend::available_rows() : 25;
    the_screen.rows = have >= 50 ? 50 : have >= 43 ? 43 : 25;
}

// The waiting key, from what has arrived so far; never waits.
uint16_t peek_key() {
    // The backend is asked only when the queue is empty. The key stays queued, and 0 means there
    // is none.
    if (the_keys.empty()) backend::poll_input();
    return the_keys.empty() ? 0 : the_keys.front();
}

} // namespace

// Blanks the whole arrays, not just the cols by rows in use. The glyphs can stay as they are,
// since text_at reads them only where the kind is not byte.
void screen_state::clear(uint8_t attribute) {
    for (auto& row : cells)
        for (auto& c : row) c = cell{' ', attribute};
    for (auto& row : kinds)
        for (auto& k : row) k = text_cell::byte;
    all_dirty = true;
}

// The position is not checked here. A byte cell leaves code as constructed, so an old glyph at
// that place cannot make two like cells differ in operator==.
text_cell screen_state::text_at(int col, int row) const {
    const cell& c = cells[row - 1][col - 1];
    text_cell t;
    t.kind = kinds[row - 1][col - 1];
    t.ch = c.ch;
    t.attr = c.attr;
    if (t.kind != text_cell::byte) {
        const glyph& g = glyphs[row - 1][col - 1];
        std::copy(std::begin(g.code), std::end(g.code), t.code);
    }
    return t;
}

// code[0] is the character and the slots after it its marks, 0 being a free slot. A byte cell
// first becomes a narrow one, so that the mark has a code point to follow: 'e' with U+0301 becomes
// code[0] = 0x65, code[1] = 0x301. False means the mark was not stored.
bool text_cell::join(char32_t mark) {
    if (kind == continuation) return false;
    if (kind == byte) {
        kind = narrow;
        code[0] = cp437_to_unicode(ch);
    }
    for (int i = 1; i <= max_marks; ++i)
        if (code[i] == 0) {
            code[i] = mark;
            return true;
        }
    return false;
}

bool text_cell::operator==(const text_cell& o) const {
    return kind == o.kind && ch == o.ch && attr == o.attr &&
           std::equal(std::begin(code), std::end(code), o.code);
}

screen_state& screen() {
    return the_screen;
}
std::deque<uint16_t>& key_queue() {
    return the_keys;
}

// dest takes two bytes a cell, character then attribute, row by row: 4000 bytes for 80 by 25. The
// kind and glyph are not saved; gettext_cells keeps those.
int gettext(int left, int top, int right, int bottom, void* dest) {
    if (!valid_rect(left, top, right, bottom) || !dest) return 0;
    auto* out = static_cast<uint8_t*>(dest);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            const cell& k = the_screen.at(c, r);
            *out++ = k.ch;
            *out++ = k.attr;
        }
    return 1;
}

int puttext(int left, int top, int right, int bottom, const void* src) {
    if (!valid_rect(left, top, right, bottom) || !src) return 0;
    auto* in = static_cast<const uint8_t*>(src);
    for (int r = top; r <= bottom; ++r) {
        cell* row = the_screen.cells[r - 1];
        for (int c = left; c <= right; ++c) {
            row[c - 1].ch = *in++;
            row[c - 1].attr = *in++;
            // Without this, text_at would go on returning the glyph that was here before.
            the_screen.kinds[r - 1][c - 1] = text_cell::byte;
        }
        the_screen.row_dirty[r - 1] = true;
    }
    backend::drawn();
    return 1;
}

// Writes one text_cell for each position, row by row, in the order puttext_cells reads them back.
int gettext_cells(int left, int top, int right, int bottom, text_cell* dest) {
    if (!valid_rect(left, top, right, bottom) || !dest) return 0;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) *dest++ = the_screen.text_at(c, r);
    return 1;
}

int puttext_cells(int left, int top, int right, int bottom, const text_cell* src) {
    if (!valid_rect(left, top, right, bottom) || !src) return 0;
    for (int r = top; r <= bottom; ++r) {
        screen_row line(r, left, right - left + 1);
        for (int i = 0; i < line.width(); ++i) line.put(i, *src++);
    }
    return 1;
}

// A position off the grid is ignored and the cursor stays where it was.
void gotoxy(int column, int row) {
    if (column < 1 || column > the_screen.cols || row < 1 || row > the_screen.rows) return;
    the_screen.cursor_col = column;
    the_screen.cursor_row = row;
    the_screen.cursor_dirty = true;
}

void _setcursortype(int kind) {
    if (kind < _NOCURSOR || kind > _NORMALCURSOR) return;
    the_screen.cursor_kind = kind;
    the_screen.cursor_dirty = true;
}

void textmode(int mode) {
    // Must come before previous_mode is overwritten. After C80 then C4350, LASTMODE gives C80 and
    // leaves C4350 as the previous mode, so repeated calls alternate.
    if (mode == LASTMODE) mode = previous_mode;
    previous_mode = the_screen.mode;
    the_screen.mode = mode;
    size_for_mode(mode);
    the_screen.attr = 0x07;
    the_screen.clear(0x07);
    the_screen.cursor_col = the_screen.cursor_row = 1;
    the_screen.cursor_kind = _NORMALCURSOR;
    the_screen.cursor_dirty = true;
}

// The text window reported is the whole grid.
void gettextinfo(text_info* r) {
    if (!r) return;
    r->winleft = 1;
    r->wintop = 1;
    r->winright = static_cast<unsigned char>(the_screen.cols);
    r->winbottom = static_cast<unsigned char>(the_screen.rows);
    r->attribute = static_cast<unsigned char>(the_screen.attr);
    r->normattr = 0x07;
    r->currmode = static_cast<unsigned char>(the_screen.mode);
    r->screenheight = static_cast<unsigned char>(the_screen.rows);
    r->screenwidth = static_cast<unsigned char>(the_screen.cols);
    r->curx = static_cast<unsigned char>(the_screen.cursor_col);
    r->cury = static_cast<unsigned char>(the_screen.cursor_row);
}

void clrscr() {
    the_screen.clear(static_cast<uint8_t>(the_screen.attr));
    gotoxy(1, 1);
}

void textattr(int attr) {
    the_screen.attr = attr & 0xFF;
}

// Returns attr if it can be told from `among` without colours, else plain or reverse video,
// whichever `among` is not. Brightness alone does not count. In a monochrome mode 0x1E among 0x07
// is neither reversed nor underlined, so 0x70 is returned; in a colour mode without colours its
// blue background turns to reverse, and 0x1E is kept.
int stand_out(int attr, int among) {
    const bool mono = the_screen.monochrome();
    if (!mono && backend::has_colors()) return attr;
    const display_caps none{};
    const cell_style a = style_for(static_cast<uint8_t>(attr), mono, none);
    const cell_style b = style_for(static_cast<uint8_t>(among), mono, none);
    if (!a.invisible && (a.reverse != b.reverse || a.underline != b.underline)) return attr;
    return b.reverse ? 0x07 : 0x70;
}

namespace {

int exit_printf(bool failure, const char* format, va_list ap) {
    va_list again;
    // The measuring pass uses up ap, so the second pass needs its own copy.
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    if (n < 0) {
        va_end(again);
        return n;
    }
    // One more for the terminating zero, which vsnprintf writes but exit_text is not given.
    std::vector<char> text(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    backend::exit_text(text.data(), static_cast<std::size_t>(n), failure);
    return n;
}

} // namespace

int cprintf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int n = exit_printf(false, format, ap);
    va_end(ap);
    return n;
}

int cprintf_error(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int n = exit_printf(true, format, ap);
    va_end(ap);
    return n;
}

unsigned _bios_keybrd(unsigned cmd) {
    switch (cmd & 0xFF) {
    case 0x00:
    // The loop is there because a wait can end with no key queued. Testing the queue as well as
    // the code ensures that front() has an element, and lets a queued 0 end the wait.
    case 0x10: {
        while (peek_key() == 0 && the_keys.empty()) wait_input(-1);
        uint16_t code = the_keys.front();
        the_keys.pop_front();
        return code;
    }
    case 0x01:
    case 0x11:
        return peek_key();
    default:
        return 0; // shift flags: none known on a terminal
    }
}

// 0x48E0 becomes 0x4800, but 0x00E0, with no scan code, is a character and stays.
uint16_t older_service_code(uint16_t code) {
    if ((code & 0xFF) == 0xE0 && (code >> 8) != 0) return code & 0xFF00;
    return code;
}

int bioskey(int cmd) {
    switch (cmd) {
    case 0:
        return older_service_code(static_cast<uint16_t>(_bios_keybrd(0x10)));
    case 1:
        return older_service_code(static_cast<uint16_t>(_bios_keybrd(0x11)));
    default:
        return 0;
    }
}

// 0 is what peek_key returns for no key, so it is not queued.
void store_key(uint16_t code) {
    if (code != 0) the_keys.push_back(code);
}

// Acts on the calling thread, so the new thread must call it itself. The result of the scheduling
// request is ignored: if refused, the thread runs on as before.
void background_thread() {
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    // Signals from outside are the main line's: their handlers never run
    // here, and a main line that puts them off (while it replaces a file)
    // puts them off for the whole process.
    const sigset_t outside = outside_signals();
    pthread_sigmask(SIG_BLOCK, &outside, nullptr);
}

void show_screen() {
    backend::show();
}

int64_t clock_ms() {
    return backend::now_ms();
}

// The pitch is ignored; the bell is not a held tone, so nosound has nothing to stop.
void sound(unsigned) {
    backend::bell();
}
void nosound() {}

int console_open(std::string* why) {
    if (opened) return 0;
    // A write to a pipe or FIFO whose reader has gone fails (EPIPE), and is
    // told as any failed write is, instead of ending the run.
    std::signal(SIGPIPE, SIG_IGN);
    int rc = backend::open(why);
    if (rc != 0) return rc;
    // Set only on success, so a failed open can be tried again.
    opened = true;
    // Both are set, so LASTMODE before any other mode change selects the starting mode.
    the_screen.mode = previous_mode = backend::has_colors() ? C80 : MONO;
    size_for_mode(the_screen.mode);
    the_screen.clear(0x07);
    return 0;
}

// Clamps as size_for_mode does; otherwise a window outside the limits would count as changed at
// every call.
bool window_size_changed() {
    return the_screen.fits_window &&
           (the_screen.cols != clamp_to(backend::window_cols(), min_screen_cols, max_screen_cols) ||
            the_screen.rows != clamp_to(backend::window_rows(), min_screen_rows, max_screen_rows));
}

// True means that the grid has a new size and was blanked, so the caller has to draw it again.
bool fit_window() {
    if (!the_screen.fits_window) return false;
    const int cols = the_screen.cols, rows = the_screen.rows;
    size_for_mode(the_screen.mode);
    if (cols == the_screen.cols && rows == the_screen.rows) return false;
    the_screen.clear(static_cast<uint8_t>(the_screen.attr));
    // A cursor in column 100 of a window cut to 80 columns moves to column 80.
    if (the_screen.cursor_col > the_screen.cols) the_screen.cursor_col = the_screen.cols;
    if (the_screen.cursor_row > the_screen.rows) the_screen.cursor_row = the_screen.rows;
    the_screen.cursor_dirty = true;
    return true;
}

int console_close() {
    // Cleared even if the backend reports a failure, so a later console_open starts afresh.
    opened = false;
    return backend::close();
}

} // namespace dos
