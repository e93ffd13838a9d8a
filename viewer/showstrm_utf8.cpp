// Characters of more than one byte: switching the UTF-8 text mode (its rule
// is that of utf8_rule.h), the rows drawn character by character, the
// characters around a byte and under the cursor. A row ends exactly where
// the display rule breaks a line, so the lines counted by the pages stay
// those of the index.
#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/screen_row.h"
#include "text/index_pass.h"
#include "viewer/showstrm.h"

namespace {
// How far block_end_at follows zero-width characters after a block's last
// character (a longer run of them is cut there).
constexpr int64_t most_joined_bytes = 4096;
} // namespace

void showstrm::set_utf8(bool on) {
    if (on == rule.utf8()) return;
    rule = engine::display_rule::of(on);
    view_flags |= banner_dirty; // the menu line's mark says which mode is on
    // The window's margin is read by the mode's loads only.
    window.set_margin(on, file_length);
    if (on && mark.marked() && mark.first() > 0) {
        // A block holds whole characters in this mode.
        mark.set(char_start(mark.first()), block_end_at(char_start(mark.last())));
    }
    if (view_flags & indexed) restart_index();
}

// The index counted again from the start by the mode's rule, as the first
// page of a file starts it (in the background for a large file).
void showstrm::restart_index() {
    run.pass->stop();
    run.started = false;
    start_index();
}

int showstrm::utf8mode() {
    const bool was = rule.utf8();
    const int64_t top = place.top_pos, old_line = place.line;
    set_utf8(!was);
    if (view_flags & hex_mode) return hex_refresh(); // the same bytes: only the name changes
    if (file_length == 0) return gotostart();
    // The page keeps its first byte; its line by the new rule needs the index
    // that far. Given up (Esc), the mode and the page stay as they were.
    if (!wait_for_byte(top)) {
        set_utf8(was);
        place.line = old_line;
        refreshscreen();
        return status;
    }
    place.pos = place.top_pos = top;
    start_at_byte();
    showpage();
    return status;
}

// On to the next window; where a character that crossed the old one's end
// has been taken, the new window is read from there on.
void showstrm::next_window() {
    const int64_t over =
        rule.multibyte() ? std::max<int64_t>(window.offset() - window.count(), 0) : 0;
    load_next_window();
    window.set_offset(over);
}

int64_t showstrm::char_start(int64_t byte) {
    if (!rule.multibyte() || byte <= 1 || byte > file_length || handle < 0) return byte;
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
        window.reader().read_filled(from, b, n);
    }
    const size_t here = static_cast<size_t>(at - from);
    return byte - static_cast<int64_t>(here - rule.char_start_in(b, here, n));
}

int64_t showstrm::block_end_at(int64_t byte) {
    if (!rule.multibyte() || byte < 1 || byte > file_length || handle < 0) return byte;
    uint8_t b[64 + 3];
    int64_t at = byte - 1; // the offset of the next character to look at
    int64_t end = byte;
    bool first = true;
    while (at < file_length && at - (byte - 1) < most_joined_bytes) {
        const unsigned n = static_cast<unsigned>(std::min<int64_t>(sizeof b, file_length - at));
        window.reader().read_filled(at, b, n);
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

// One row by the rule's characters, placed straight into the screen's row
// from pos (the window's place) on. A full row takes the zero-width
// characters that follow it; a wide character that finds only its last cell
// begins the next row; the LF that ends a row that is not full is consumed.
void showstrm::draw_char_row(int64_t found) {
    dos::basic_cell_line<dos::screen_row> page_line(geo.first_row + place.row, 1, geo.cols);
    const int unlit = search.find_shown() ? ~0x80 : ~0;
    bool ended_at_lf = false;
    if (!mark.marked() && !search.find_shown()) {
        // The common run first, as the loop below would take it: one
        // attribute, characters wholly within the data and the file, no
        // TAB, CR or LF. The loop goes on from wherever this stops.
        const uint8_t attr = static_cast<uint8_t>(colours.current);
        const uint8_t* d = window.data();
        const int64_t start = window.offset(), count = window.count();
        // Characters that begin before `end` lie within the data and 3
        // bytes before the file's end.
        const int64_t end = std::min<int64_t>(count - 3, start + (file_length - 2 - place.pos));
        const int64_t at =
            start >= 0 ? page_line.place_run(d, start, end, static_cast<size_t>(count), attr)
                       : start;
        window.set_offset(at);
        place.pos += at - start;
    }
    const int marked = dos::stand_out(colours.mark, colours.text);
    for (;;) {
        if (mark.marked()) colours.current = mark.contains(place.pos) ? marked : colours.text;
        if (place.pos <= file_length && window.past_data()) next_window();
        if (place.pos > file_length) break; // past the last byte: blanks
        const int64_t at = window.offset();
        const uint8_t b = window.at(at);
        if (b == '\n') {
            ended_at_lf = !page_line.full();
            break;
        }
        const dos::utf8_unit c =
            rule.char_at(window.data() + at, window.avail_past(static_cast<size_t>(at) + 1) - at);
        if (page_line.full() && !c.zero_width()) break;
        if (search.find_shown()) {
            if (found <= place.pos && place.pos < found + search.length())
                colours.current |= 0x80;
            else
                colours.current &= ~0x80;
        }
        const uint8_t attr = static_cast<uint8_t>(colours.current);
        bool placed = true; // a CR takes no cell
        if (b == '\t')
            placed = page_line.place_blanks(8 - page_line.used() % 8, attr);
        else if (b != '\r')
            placed = page_line.place(c, attr);
        if (!placed) break;
        window.advance(c.bytes);
        place.pos += c.bytes;
    }
    if (ended_at_lf) {
        window.advance(1);
        ++place.pos;
    }
    // The tail takes the attribute of the row's last character.
    colours.current &= unlit;
    page_line.fill(static_cast<uint8_t>(colours.current));
}

// The byte whose cell is under the cursor: the row's characters placed
// again as the page placed them (a CR takes no cell, a TAB all of its
// blanks). Right of the row's last character the columns stand for its
// remaining bytes (a CR, an LF), then for the next row's first byte. Never
// past the file's last byte.
int64_t showstrm::byte_under_cursor(int col, int row) {
    const viewer::page_place::row_bytes shown = place.bytes_of_screen_row(row, geo.text_rows);
    const int64_t first = shown.first, next = shown.next;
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
        window.reader().read_filled(at - 1, b, n);
        size_t i = 0;
        while (!row_done && i < std::min<size_t>(n, piece) && at + static_cast<int64_t>(i) < next) {
            const dos::utf8_unit c = rule.char_at(b + i, n - i);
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
