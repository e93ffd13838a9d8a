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
    rule = on ? engine::display_rule::styled_utf8() : engine::display_rule::of(false);
    view_flags |= banner_dirty; // the menu line's mark says which mode is on
    // The window's margin is read by the mode's loads only.
    window.set_margin(on, file_length, static_cast<int>(rule.reach()));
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
    const int64_t top = place.top_pos;
    set_utf8(!rule.utf8());
    if (view_flags & hex_mode) return hex_refresh(); // the same bytes: only the name changes
    if (file_length == 0) return gotostart();
    // The page keeps its first byte and is drawn at once; its line by the new
    // rule comes when the pass has counted that far.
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
    const int64_t reach = static_cast<int64_t>(rule.reach());
    const int64_t at = byte - 1, from = std::max<int64_t>(at - reach, 0);
    uint8_t b[2 * engine::styled_reach + 1] = {};
    const unsigned n = static_cast<unsigned>(std::min<int64_t>(2 * reach + 1, file_length - from));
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
    uint8_t b[64 + engine::styled_reach];
    int64_t at = byte - 1; // the offset of the next character to look at
    int64_t end = byte;
    bool first = true;
    while (at < file_length && at - (byte - 1) < most_joined_bytes) {
        const unsigned n = static_cast<unsigned>(std::min<int64_t>(sizeof b, file_length - at));
        window.reader().read_filled(at, b, n);
        size_t i = 0;
        while (i < std::min<size_t>(n, 64)) {
            const engine::styled_unit u = rule.unit_at(b + i, n - i);
            const dos::utf8_unit& c = u.ch;
            if (first) {
                first = false;
                // Nothing joins a line end.
                if (c.single() && (c.code == '\n' || c.code == '\r')) return byte;
            } else if (u.sgr || !c.zero_width()) {
                return end;
            }
            i += static_cast<size_t>(u.bytes);
            end = at + static_cast<int64_t>(i);
        }
        at += static_cast<int64_t>(i);
    }
    return std::min(end, file_length);
}

// The style a row begins with: that of its line's sequences before it (a
// line's style starts plain), from the window's bytes; found on from where
// the row before ended when the window has not been loaded since.
engine::sgr_style showstrm::row_style() const {
    const int64_t at = window.offset();
    if (!rule.styled() || at < 0 || at > static_cast<int64_t>(window.count())) return {};
    const int64_t data_byte = window.byte() - at;
    if (data_byte <= 1 && at == 0) return {};
    const int skip = window_carry();
    return row_styles.at(window.data(), at, data_byte, skip,
                         [&] { return line_style_at(data_byte + skip); });
}

// The style at byte number `byte` of a line that began before the window:
// its sequences from its first byte, looked for at most most_style_look_back
// bytes back (a line longer than that is taken from there on).
engine::sgr_style showstrm::line_style_at(int64_t byte) const {
    constexpr int64_t most_style_look_back = 16 * 1024;
    const int64_t end = std::min(byte - 1, file_length); // bytes before it
    const int64_t from = std::max<int64_t>(end - most_style_look_back, 0);
    if (end <= from) return {};
    std::unique_ptr<uint8_t[]> b(new uint8_t[static_cast<size_t>(end - from)]);
    const size_t n = static_cast<size_t>(end - from);
    window.reader().read_filled(from, b.get(), static_cast<unsigned>(n));
    const void* lf = memrchr(b.get(), '\n', n);
    const size_t start =
        lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - b.get()) + 1 : 0;
    return engine::style_before(b.get() + start, n - start);
}

// One row by the rule's characters, placed straight into the screen's row
// from pos (the window's place) on. A full row takes the zero-width
// characters (and colour sequences) that follow it; a wide character that
// finds only its last cell begins the next row; the LF that ends a row that
// is not full is consumed. A colour sequence takes no cell, an overstruck
// character the cells of the one shown; the marked block and a found text
// show over the colours.
void showstrm::draw_char_row(int64_t found) {
    dos::basic_cell_line<dos::screen_row> page_line(geo.first_row + place.row, 1, geo.cols);
    const int unlit = search.find_shown() ? ~0x80 : ~0;
    bool ended_at_lf = false;
    engine::sgr_style style = row_style();
    const uint8_t text = static_cast<uint8_t>(colours.text);
    // The common runs, as the loop below would take them: characters wholly
    // within the data and the file, no TAB, CR or LF, no overstrike; the
    // colour sequences between them change the runs' attribute. Taken at the
    // row's start and after each sequence the loop takes.
    const bool runs = !mark.marked() && !search.find_shown();
    auto common_run = [&] {
        uint8_t attr = style.attr(text);
        const uint8_t* d = window.data();
        const int64_t start = window.offset(), count = window.count();
        // Characters that begin before `end` lie within the data and 3
        // bytes before the file's end.
        const int64_t end = std::min<int64_t>(count - 3, start + (file_length - 2 - place.pos));
        int64_t at = start;
        while (at >= 0 && at < end) {
            // A piece at a time, so that the search for a BS (rare) reads
            // no further than the row may reach. A character that begins
            // before the piece's end is overstruck when a BS follows it,
            // within 4 bytes of that end; one before an ESC is not.
            constexpr int64_t piece = 256;
            int64_t stop = std::min(end, at + piece);
            bool sgr = false, over = false;
            if (rule.styled()) {
                const void* e = std::memchr(d + at, 0x1B, static_cast<size_t>(stop - at));
                if (e) stop = static_cast<const uint8_t*>(e) - d, sgr = true;
                const int64_t bs_to = sgr ? stop : std::min(stop + 4, count);
                const void* b = std::memchr(d + at, 0x08, static_cast<size_t>(bs_to - at));
                if (b && static_cast<const uint8_t*>(b) - d - 4 < stop) {
                    stop = static_cast<const uint8_t*>(b) - d - 4;
                    sgr = false, over = true;
                }
            }
            if (stop > at) {
                const int64_t placed =
                    page_line.place_run(d, at, stop, static_cast<size_t>(count), attr);
                if (placed < stop) { // a TAB, CR or LF, or no room
                    at = placed;
                    break;
                }
                at = placed;
            }
            if (over) break;
            if (sgr) {
                // A sequence the data holds whole takes no cell, whether
                // the row is full or not; one that crosses the data's end
                // is the loop's.
                const size_t len = engine::sgr_length(d + at, static_cast<size_t>(count - at));
                if (len == 0) break;
                style.apply(d + at, len);
                attr = style.attr(text);
                at += static_cast<int64_t>(len);
            }
        }
        at = std::max(at, start);
        window.set_offset(at);
        place.pos += at - start;
        colours.current = attr;
    };
    if (runs) common_run();
    const int marked = dos::stand_out(colours.mark, colours.text);
    for (;;) {
        if (place.pos <= file_length && window.past_data()) next_window();
        if (place.pos > file_length) break; // past the last byte: blanks
        const int64_t at = window.offset();
        const uint8_t b = window.at(at);
        if (b == '\n') {
            ended_at_lf = !page_line.full();
            break;
        }
        const uint8_t* here = window.data() + at;
        const engine::styled_unit u =
            rule.unit_at(here, window.avail_past(static_cast<size_t>(at) + 1) - at);
        if (!u.sgr) {
            const dos::utf8_unit& c = u.ch;
            if (page_line.full() && !c.zero_width()) break;
            int attr = mark.marked() && mark.contains(place.pos)
                           ? marked
                           : style.attr(text, u.bold, u.underline);
            if (search.find_shown() && found <= place.pos && place.pos < found + search.length())
                attr |= 0x80;
            colours.current = attr;
            const uint8_t a = static_cast<uint8_t>(attr);
            bool placed = true; // a CR takes no cell
            if (b == '\t')
                placed = page_line.place_blanks(8 - page_line.used() % 8, a);
            else if (b != '\r')
                placed = page_line.place(c, a);
            if (!placed) break;
            window.advance(u.bytes);
            place.pos += u.bytes;
        } else {
            style.apply(here, static_cast<size_t>(u.bytes));
            window.advance(u.bytes);
            place.pos += u.bytes;
            if (runs && !window.past_data()) common_run();
        }
    }
    if (ended_at_lf) {
        window.advance(1);
        ++place.pos;
    }
    // The next row begins in this style, wherever its data.
    row_styles.keep(place.pos, ended_at_lf ? engine::sgr_style{} : style);
    // The tail takes the attribute of the row's last character when it is
    // marked (marked lines are painted to the right edge), else the text's.
    colours.current = colours.current == marked ? marked : colours.text;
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
    uint8_t b[piece + engine::styled_reach];
    bool row_done = false;
    for (int64_t at = first; !row_done && at < next && at <= file_length;) {
        const unsigned n =
            static_cast<unsigned>(std::min<int64_t>(sizeof b, file_length - (at - 1)));
        window.reader().read_filled(at - 1, b, n);
        size_t i = 0;
        while (!row_done && i < std::min<size_t>(n, piece) && at + static_cast<int64_t>(i) < next) {
            const engine::styled_unit u = rule.unit_at(b + i, n - i);
            if (u.sgr) { // no cell
                i += static_cast<size_t>(u.bytes);
                continue;
            }
            const dos::utf8_unit& c = u.ch;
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
                i += static_cast<size_t>(u.bytes);
                if (!cr) after_last = at + static_cast<int64_t>(i);
            }
        }
        at += static_cast<int64_t>(i);
    }
    const int64_t p = found >= 0 ? found : std::min(after_last + (target - cells.used()), next);
    return std::clamp<int64_t>(p, 1, std::max<int64_t>(file_length, 1));
}
