// The UTF-8 text mode: switching it, the rows of its pages, placing the
// window by its display-line rule, and the characters around a byte. Its
// rule is that of utf8_rule.h; a row ends exactly where that rule breaks a
// line, so the lines counted by the pages stay those of the index.
#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/screen_row.h"
#include "text/index_pass.h"
#include "text/utf8_rule.h"
#include "viewer/showstrm.h"

namespace {
// How far block_end_at follows zero-width characters after a block's last
// character (a longer run of them is cut there).
constexpr int64_t most_joined_bytes = 4096;
} // namespace

void showstrm::set_utf8(bool on) {
    if (on == utf8_mode) return;
    utf8_mode = on;
    view_flags |= banner_dirty; // the menu line's mark says which mode is on
    // The window's margin is read by the mode's loads only.
    window.set_margin(on, file_length);
    if (on && (ui_flags & block_marked) && mark_start > 0) {
        // A block holds whole characters in this mode.
        mark_start = char_start(mark_start);
        mark_end = block_end_at(char_start(mark_end));
    }
    if (view_flags & indexed) restart_index();
}

// The index counted again from the start by the mode's rule, as the first
// page of a file starts it (in the background for a large file).
void showstrm::restart_index() {
    pass->stop();
    index_started = false;
    start_index();
}

int showstrm::utf8mode() {
    const bool was = utf8_mode;
    const int64_t top = top_pos, old_line = line;
    set_utf8(!was);
    if (view_flags & hex_mode) return hex_refresh(); // the same bytes: only the name changes
    if (file_length == 0) return gotostart();
    // The page keeps its first byte; its line by the new rule needs the index
    // that far. Given up (Esc), the mode and the page stay as they were.
    if (!wait_for_byte(top)) {
        set_utf8(was);
        line = old_line;
        refreshscreen();
        return status;
    }
    pos = top_pos = top;
    start_at_byte();
    showpage();
    return status;
}

// On to the next window while a character that crossed the old one's end
// has been taken: the new window is read from there on.
void showstrm::next_window_keeping_carry() {
    const int64_t over = std::max<int64_t>(window.offset() - window.count(), 0);
    load_next_window();
    window.set_offset(over);
}

int64_t showstrm::char_start(int64_t byte) {
    if (byte <= 1 || byte > file_length || handle < 0) return byte;
    const int64_t at = byte - 1, from = std::max<int64_t>(at - 3, 0);
    uint8_t b[7] = {};
    const unsigned n = static_cast<unsigned>(std::min<int64_t>(7, file_length - from));
    // From the window when it holds the bytes (it holds what file_length
    // promises, as a read would give it), else from the file.
    const int64_t in_window =
        window.block() >= 1 ? viewer::file_window::offset_of(from + 1, window.block()) : -1;
    if (in_window >= 0 && in_window + n <= static_cast<int64_t>(window.count())) {
        std::memcpy(b, window.data() + in_window, n);
    } else {
        unsigned got = 0;
        dos::read_at(handle, from, b, n, &got);
    }
    const size_t here = static_cast<size_t>(at - from);
    for (size_t k = 1; k <= here; ++k) {
        const uint8_t lead = b[here - k];
        if ((lead & 0xC0) == 0x80) continue; // a continuation byte: its lead is further back
        char32_t u;
        const int len = dos::utf8_length(b + here - k, n - (here - k), &u);
        return len > static_cast<int>(k) ? byte - static_cast<int64_t>(k) : byte;
    }
    return byte;
}

int64_t showstrm::block_end_at(int64_t byte) {
    if (!utf8_mode || byte < 1 || byte > file_length || handle < 0) return byte;
    uint8_t b[64 + 3];
    int64_t at = byte - 1; // the offset of the next character to look at
    int64_t end = byte;
    bool first = true;
    while (at < file_length && at - (byte - 1) < most_joined_bytes) {
        const unsigned n = static_cast<unsigned>(std::min<int64_t>(sizeof b, file_length - at));
        unsigned got = 0;
        dos::read_at(handle, at, b, n, &got);
        if (got < n) std::memset(b + got, 0, n - got);
        size_t i = 0;
        while (i < std::min<size_t>(n, 64)) {
            const dos::utf8_unit c = dos::utf8_unit_at(b + i, n - i);
            if (first) {
                first = false;
                // Nothing joins a line end.
                if (c.single() && (c.code == '\n' || c.code == '\r')) return byte;
            } else if (!c.zero_width()) {
                return end;
            }
            i += static_cast<size_t>(c.bytes);
            end = at + static_cast<int64_t>(i);
        }
        at += static_cast<int64_t>(i);
    }
    return std::min(end, file_length);
}

// One row in the mode: characters placed as the rule places them, from
// pos (the window's place) on. A full row takes the zero-width characters that follow it;
// a wide character that finds only its last cell begins the next row; the
// LF that ends a row that is not full is consumed.
// A row takes at most one byte a cell (a CR, which takes none, is not
// allowed here), and the mode reads one byte more after a full row (a mark
// there would join it): row_width + 1 bytes decide, or the bytes up to the
// file's end (none: a row of blanks). ASCII is one cell a byte in both
// modes, the control bytes their glyphs, TAB and LF alike.
bool showstrm::plain_row_ahead() const {
    const int64_t at = window.offset();
    const int64_t left = static_cast<int64_t>(window.count()) - at;
    int64_t need = geo.cols + 1;
    if (at < 0) return false;
    if (left < need) {
        if (!window.at_eof()) return false;
        need = std::max<int64_t>(left, 0);
    }
    // Eight bytes at a time: a byte from 0x80 up, or a CR (a zero byte of
    // the word xor CRs: its borrow reaches the top bit only there).
    constexpr uint64_t ones = 0x0101010101010101u, tops = 0x8080808080808080u;
    const uint8_t* p = window.data() + at;
    uint64_t found = 0;
    int64_t i = 0;
    for (; i + 8 <= need && (found & tops) == 0; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t x = w ^ (ones * '\r');
        found |= w | ((x - ones) & ~x);
    }
    if ((found & tops) != 0) return false;
    for (; i < need; ++i) found |= p[i] == '\r' ? tops : p[i];
    return (found & tops) == 0;
}

void showstrm::draw_row_utf8(int64_t found) {
    // Placed straight into the screen's row.
    dos::basic_cell_line<dos::screen_row> page_line(row + 3, 1, geo.cols);
    const int unlit = (view_flags & show_found) ? ~0x80 : ~0;
    bool ended_at_lf = false;
    if (!(ui_flags & block_marked) && !(view_flags & show_found)) {
        // The common run first, as the loop below would take it: one
        // attribute, characters wholly within the data and the file, no
        // TAB, CR or LF. The loop goes on from wherever this stops.
        const uint8_t attr = static_cast<uint8_t>(cur_attr);
        const uint8_t* d = window.data();
        const int64_t start = window.offset(), count = window.count();
        // Characters that begin before `end` lie within the data and 3
        // bytes before the file's end.
        const int64_t end = std::min<int64_t>(count - 3, start + (file_length - 2 - pos));
        const int64_t at =
            start >= 0 ? page_line.place_run(d, start, end, static_cast<size_t>(count), attr)
                       : start;
        window.set_offset(at);
        pos += at - start;
    }
    const int marked = dos::stand_out(mark_attr, text_attr);
    for (;;) {
        if (ui_flags & block_marked)
            cur_attr = mark_start <= pos && pos <= mark_end ? marked : text_attr;
        if (pos <= file_length && window.past_data()) next_window_keeping_carry();
        if (pos > file_length) break; // past the last byte: blanks
        const int64_t at = window.offset();
        const uint8_t b = window.at(at);
        if (b == '\n') {
            ended_at_lf = !page_line.full();
            break;
        }
        const dos::utf8_unit c =
            b < 0x80 ? dos::utf8_unit{1, b, dos::char_class::narrow}
                     : dos::utf8_unit_at(window.data() + at,
                                         window.avail_past(static_cast<size_t>(at) + 1) - at);
        if (page_line.full() && !c.zero_width()) break;
        if (view_flags & show_found) {
            if (found <= pos && pos < found + search_len)
                cur_attr |= 0x80;
            else
                cur_attr &= ~0x80;
        }
        const uint8_t attr = static_cast<uint8_t>(cur_attr);
        bool placed = true; // a CR takes no cell
        if (b == '\t')
            placed = page_line.place_blanks(8 - page_line.used() % 8, attr);
        else if (b != '\r')
            placed = page_line.place(c, attr);
        if (!placed) break;
        window.advance(c.bytes);
        pos += c.bytes;
    }
    if (ended_at_lf) {
        window.advance(1);
        ++pos;
    }
    // The tail takes the attribute of the row's last character.
    cur_attr &= unlit;
    page_line.fill(static_cast<uint8_t>(cur_attr));
}

// start_at_byte's count by the mode's rule: the window holds the chunk that
// begins with block chunk_block + 1, and pos is at target in it. The count
// starts at the last block that begins at or before target (its entry is
// known, as target's is): the mode's rule counts slower than the default
// one, and a quarter of the window is what is left.
void showstrm::start_at_byte_utf8(int64_t chunk_block, int64_t target) {
    const size_t seen = static_cast<size_t>(std::min<int64_t>(target, window.count()));
    const size_t from = seen / block_size * block_size;
    const int64_t first = chunk_block + static_cast<int64_t>(from / block_size);
    line = line_index.line(first);
    const int carry = from == 0 ? window.carry()
                                : engine::utf8_carry_at(window.data() + from, from,
                                                        window.avail_past(from + 1) - from);
    engine::utf8_state s{line_index.column(first), carry};
    line += engine::count_breaks_utf8(window.data() + from, seen - from,
                                      window.avail_past(seen) - from, geo.wrap, &s);
    // The line that holds the character at target: a wide one that finds
    // only a row's last cell begins the next; a zero-width one after a full
    // row still belongs to that row.
    const size_t avail = window.avail_past(seen + 1);
    if (s.carry == 0 && seen == static_cast<size_t>(target) && seen < avail) {
        const dos::utf8_unit c =
            dos::utf8_unit_at(window.data() + target, avail - static_cast<size_t>(target));
        if (c.kind == dos::char_class::wide && !c.single() && s.column == geo.wrap - 1) ++line;
        if (c.zero_width() && !c.single() && s.column == geo.wrap) --line;
    }
    column = s.column;
}

bool showstrm::scan_to_line_utf8(int64_t target) {
    line = line_index.line(window.block() - 1);
    engine::utf8_state s{line_index.column(window.block() - 1), window.carry()};
    int64_t left = target - line;
    // Most scans end well inside the window: first without the margin, and
    // only a scan that comes near the data's end again with it.
    const engine::utf8_state from = s;
    const int64_t wanted = left;
    const size_t count = window.count();
    const size_t inner = count > 7 ? count - 3 : 0;
    size_t at = engine::skip_breaks_utf8(window.data(), inner, count, geo.wrap, &s, &left);
    if (left != 0 || at + 4 > inner) {
        s = from;
        left = wanted;
        at = engine::skip_breaks_utf8(window.data(), count, window.avail(), geo.wrap, &s, &left);
    }
    window.set_offset(static_cast<int64_t>(at));
    line = target - left;
    column = s.column;
    return left == 0;
}

// byte_under_cursor in the mode: the row's characters placed again as the
// page placed them. Right of the row's last character the columns stand for
// its remaining bytes (a CR, an LF), then for the next row's first byte.
int64_t showstrm::byte_under_cursor_utf8(int col, int row) {
    const int r = std::clamp(row - 3, 0, geo.text_rows - 1);
    const int64_t first = row_starts[r], next = row_starts[r + 1];
    const int target = col - 1;
    dos::cell_line cells(geo.cols);
    int64_t after_last = first; // the byte after the last character shown
    int64_t found = -1;
    constexpr size_t piece = 4096;
    uint8_t b[piece + 3];
    bool row_done = false;
    for (int64_t at = first; !row_done && at < next && at <= file_length;) {
        const unsigned n =
            static_cast<unsigned>(std::min<int64_t>(sizeof b, file_length - (at - 1)));
        unsigned got = 0;
        dos::read_at(handle, at - 1, b, n, &got);
        if (got < n) std::memset(b + got, 0, n - got);
        size_t i = 0;
        while (!row_done && i < std::min<size_t>(n, piece) && at + static_cast<int64_t>(i) < next) {
            const dos::utf8_unit c = dos::utf8_unit_at(b + i, n - i);
            const int before = cells.used();
            const bool cr = c.single() && c.code == '\r';
            bool placed;
            if (c.single() && c.code == '\n')
                placed = false;
            else if (c.single() && c.code == '\t')
                placed = cells.place_blanks(8 - before % 8, 0);
            else if (cr)
                placed = !cells.full();
            else
                placed = cells.place(c, 0);
            if (!placed) {
                row_done = true;
            } else if (target >= before && target < cells.used()) {
                found = at + static_cast<int64_t>(i);
                row_done = true;
            } else {
                i += static_cast<size_t>(c.bytes);
                if (!cr) after_last = at + static_cast<int64_t>(i);
            }
        }
        at += static_cast<int64_t>(i);
    }
    const int64_t p = found >= 0 ? found : std::min(after_last + (target - cells.used()), next);
    return std::clamp<int64_t>(p, 1, std::max<int64_t>(file_length, 1));
}
