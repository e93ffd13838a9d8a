// Text pages: drawing one page from the window, the first page, redrawing the
// page on the screen, a new number of rows, and the colour setters.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "viewer/showstrm.h"

using viewer::file_window;

// One row from pos (the window's place) on; the rows break exactly where
// the display-line rule breaks lines, so line and the index stay in step.
// A row that is one cell a byte in either rule is built in row_cells, the
// others character by character.
void showstrm::draw_row(int64_t found) {
    if (rule.plain_row(window.data(), window.offset(), window.count(), window.at_eof(), geo.wrap) &&
        (!rule.styled() || row_style().plain())) {
        draw_byte_row(found);
        const int y = geo.first_row + place.row;
        dos::puttext(1, y, geo.cols, y, row_cells);
    } else {
        draw_char_row(found);
    }
}

void showstrm::draw_byte_row(int64_t found) {
    // The row's cells, its place and its attribute are kept in locals: a
    // store to the cells may alias any member, which would be read again
    // after every byte.
    const int wrap_end = 2 * geo.wrap, row_end = 2 * geo.cols;
    uint8_t* const cells = row_cells;
    int at = 0;
    int64_t pos = place.pos;
    int attr = colours.current;
    auto store_cell = [&](uint8_t ch, int a) {
        if (at >= row_end) return;
        cells[at] = ch;
        cells[at + 1] = static_cast<uint8_t>(a);
        at += 2;
    };
    bool ended_at_lf = false;
    // While a found text is shown, the highlight is on its characters alone:
    // not on the blanks past the end or those that fill a row.
    const bool show = search.find_shown();
    const int found_len = search.length();
    const bool marks = mark.marked();
    const int unlit = show ? ~0x80 : ~0;
    const int marked = dos::stand_out(colours.mark, colours.text);
    const int64_t length = file_length;
    while (at < wrap_end) {
        if (marks) attr = mark.contains(pos) ? marked : colours.text;
        if (pos <= length && window.past_data()) load_next_window();
        if (pos > length) {
            store_cell(' ', attr & unlit); // past the last byte: blanks, no move
            continue;
        }
        const uint8_t ch = window.at(window.offset());
        if (ch == '\n') {
            ended_at_lf = true;
            break;
        }
        if (ch != '\r') { // a CR takes no cell
            if (show) {
                if (found <= pos && pos < found + found_len)
                    attr |= 0x80;
                else
                    attr &= ~0x80;
            }
            if (ch == '\t') {
                for (int k = 8 - (at / 2) % 8; k > 0; --k) store_cell(' ', attr);
            } else {
                store_cell(ch, attr);
            }
        }
        window.advance(1);
        ++pos;
    }
    // The LF that ends a short row is consumed; after a full row it ends the
    // next row, which stays empty.
    if (ended_at_lf) {
        window.advance(1);
        ++pos;
    }
    // The tail takes the attribute of the row's last character, so marked
    // lines are painted to the right edge.
    attr &= unlit;
    while (at < row_end) store_cell(' ', attr);
    cells[row_end] = 0;
    place.pos = pos;
    colours.current = attr;
}

void showstrm::showpage() {
    const auto hidden = pointer_hidden();
    growth.cut().clear_notice();         // a page drawn is the next event: the totals are back
    const int64_t found = place.top_pos; // a search leaves the found text's first byte there
    colours.current = colours.text;
    place.pos = window.byte();
    // A page that would begin past the end begins with the last byte; an
    // empty file has none and begins past its end.
    if (place.pos > file_length && file_length > 0) {
        place.pos = file_length;
        window.advance(-1);
        // With the last character's first byte.
        place.pos = char_start(file_length);
        window.advance(-(file_length - place.pos));
        if (window.offset() < 0) {
            load_window_at(file_window::block_of(place.pos));
            window.go_to(place.pos);
        }
    }
    if (window.offset() == 0 && window.block() == 0) place.pos = 1;
    place.begin_page(place.pos, window.offset());
    banner.set(viewer::banner::byte, place.pos);
    // Beyond the index the line is not known yet: "?" until it is.
    if (place.line_known || fill_in_line())
        banner.set(viewer::banner::line, place.line);
    else
        banner.set(viewer::banner::line, "?");
    if (window.past_data() || window.block() == 0) {
        if (window.block() != 0)
            next_window(); // the page's first character may begin past the window
        else
            load_next_window();
        if (window.block() <= 4) {
            // The file's first window.
            place.line = 1;
            place.line_known = true;
            window.set_block(1);
        } else if (place.line_known && entry_known(window.block() - 1)) {
            // Beyond the index built so far, the line counted by the pages
            // stands.
            place.line = run.lines.line(window.block() - 1);
        }
    }
    while (place.row < geo.text_rows) {
        draw_row(found);
        place.end_row();
    }
    // The line after the page is at most the total plus one page; the total
    // is known only once the index is built.
    auto limit_line = [&] {
        if (index_done() && place.line_known) place.limit_line(total_lines(), geo.text_rows);
    };
    limit_line();
    if (place.pos > file_length) view_flags |= banner_dirty;
    if (view_flags & banner_dirty) show_tbanner();
    if (!(view_flags & indexed)) {
        start_index();
        limit_line();
    }
    show_bbanner();
    growth.page_drawn();
}

int showstrm::text_gotostart() {
    window.rewind();
    place.line = 1;
    place.line_known = true;
    showpage();
    return status;
}

int showstrm::text_refresh() {
    status = 0;
    // A redraw never waits: a page beyond the index built so far is drawn
    // again from its first byte.
    if (!place.line_known || (!index_done() && place.line - geo.text_rows > known_lines())) {
        redraw_in_place();
        return status;
    }
    setindex(geo.text_rows);
    showpage();
    return status;
}

// start_at_byte has placed the window at pos, and line is the line that
// holds it: the page from that line's first byte, drawn once, pos's first
// byte in top_pos for a search's highlight.
int showstrm::text_page_around_pos() {
    if (place.line_known && to_line_start_after_lf()) {
        showpage(); // line is the top line's already
        return status;
    }
    place.as_if_drawn(geo.text_rows, index_done() ? total_lines() : -1);
    return text_refresh();
}

// A display line whose text line begins after an LF in the window is found
// from that LF (its bytes alone, counted from column 0), not through the
// index from its block's start: the window's offset moves back from pos to
// the line's first byte. False where the window holds no such LF.
bool showstrm::to_line_start_after_lf() {
    const int64_t at = window.offset();
    if (at <= 0 || at > static_cast<int64_t>(window.count())) return false;
    const uint8_t* d = window.data();
    const void* lf = memrchr(d, '\n', static_cast<size_t>(at));
    if (!lf) return false;
    const size_t from = static_cast<size_t>(static_cast<const uint8_t*>(lf) - d) + 1;
    const size_t seen = static_cast<size_t>(at) - from;
    const size_t avail = window.avail_past(static_cast<size_t>(at) + 1) - from;
    engine::scan_state s{0, 0};
    const int64_t rows_before = rule.count_to_char(d + from, seen, avail, geo.wrap, &s);
    size_t start = from;
    if (rows_before > 0) {
        engine::scan_state t{0, 0};
        int64_t left = rows_before;
        start += rule.skip(
            d + from, window.count() - from, [&] { return window.avail() - from; }, geo.wrap, &t,
            &left);
        if (left != 0) return false;
    }
    window.set_offset(static_cast<int64_t>(start));
    return true;
}

void showstrm::redraw_in_place() {
    load_window_at(file_window::block_of(place.top_pos));
    window.go_to(place.top_pos);
    place.line -= geo.text_rows;
    showpage();
}

int showstrm::text_mode(unsigned char rows) {
    const int old_rows = geo.text_rows;
    geo.text_rows = viewer::screen_geometry::text_rows_of(rows);
    // line is the line after a page of the old height; the redraw goes back
    // the new height from it, so the page keeps its top line.
    place.line += geo.text_rows - old_rows;
    view_flags |= banner_dirty;
    dos::_setcursortype(dos::_NOCURSOR);
    refreshscreen();
    return status;
}

int showstrm::screen_size(int cols, int rows) {
    const int width = viewer::screen_geometry::cols_of(cols);
    if (width == geo.cols) return text_mode(static_cast<unsigned char>(rows));
    const int64_t top = place.top_pos;
    geo.cols = geo.wrap = width;
    geo.text_rows = viewer::screen_geometry::text_rows_of(rows);
    view_flags |= banner_dirty;
    dos::_setcursortype(dos::_NOCURSOR);
    if (view_flags & indexed) restart_index();
    if (view_flags & hex_mode) return hex_refresh(); // the same bytes a row
    if (file_length == 0) return gotostart();
    // The page keeps its first byte and is drawn at once; its line at the new
    // width comes when the pass has counted that far.
    place.pos = place.top_pos = top;
    start_at_byte();
    showpage();
    return status;
}

// The shell computes each new attribute whole (it rotates one nibble), so an
// area's foreground and background setters do the same.
int showstrm::text_foreground(int attr) {
    colours.text = attr;
    return refreshscreen();
}
int showstrm::text_background(int attr) {
    return text_foreground(attr);
}

// A redraw that repaints the menu line too, whatever the page. The menu line
// itself clears banner_dirty, and keeps it while the page shows the file's
// end, so that the first page inside the file brings the program mark back.
int showstrm::refresh_with_menu_line() {
    view_flags |= banner_dirty;
    refreshscreen();
    return status;
}

int showstrm::topbanner_foreground(int attr) {
    colours.top_banner = attr;
    return refresh_with_menu_line();
}
int showstrm::topbanner_background(int attr) {
    return topbanner_foreground(attr);
}

int showstrm::botbanner_foreground(int attr) {
    colours.bottom_banner = attr;
    return refreshscreen();
}
int showstrm::botbanner_background(int attr) {
    return botbanner_foreground(attr);
}

int showstrm::help_foreground(int attr) {
    colours.help = attr;
    return status;
}
int showstrm::help_background(int attr) {
    return help_foreground(attr);
}

int showstrm::key_foreground(int attr) {
    colours.set_key(attr);
    return refresh_with_menu_line();
}
