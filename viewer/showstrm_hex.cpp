// The hexadecimal view: drawing a page of 16-byte rows (8 on a screen
// narrower than 80 columns), switching between it and the text page, and the
// hexadecimal forms of the moves. Rows begin at byte numbers that are
// multiples of the row's bytes (or at byte 1) after every move.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "viewer/hex_row.h"
#include "viewer/showstrm.h"

namespace {
// End puts the row with the file's last byte this many rows below the top.
constexpr int end_rows_above = 20;
} // namespace

int showstrm::hex_bytes() const {
    return viewer::hex_row_bytes(geo.cols);
}

int showstrm::hexmode() {
    view_flags ^= hex_mode;
    // The page on the screen begins at top_pos in either view.
    place.pos = place.top_pos;
    if (view_flags & hex_mode) {
        // A hex page places the window itself and has no line to wait for.
        place.line_known = true;
        place.pos = place.top_pos = place.top_pos - place.top_pos % hex_bytes();
        hexdump();
    } else {
        // The text page from the start of the display line that holds the
        // hex page's first byte; beyond the index built so far it gets its
        // line when the pass reaches it.
        start_at_byte();
        text_page_around_pos();
    }
    return status;
}

// The window made to hold byte pos, offset at it. A window that holds it
// stays; otherwise it is loaded with pos in its first block, which is where
// moving back one block (a page that begins just before the window) or on
// by four (a page that begins just after it) would put it.
void showstrm::place_hex_window() {
    if (!window.holds(place.pos)) load_window_at(viewer::file_window::block_of(place.pos));
    window.go_to(place.pos);
}

void showstrm::hexdump() {
    // A page that would begin past the end is not drawn; an empty file still
    // shows its blank page.
    if (place.pos > file_length && file_length > 0) return;
    const auto hidden = pointer_hidden();
    growth.cut().clear_notice(); // a page drawn is the next event: the totals are back
    place.row = 0;
    if (place.pos < 1) place.pos = 1;
    place.top_pos = place.pos;
    banner.set(viewer::banner::byte, place.pos);
    // The window follows pos, whatever offset the move computed: a page never
    // shows bytes other than those its row numbers name.
    place_hex_window();
    place.top_offset = window.offset();
    const int row_bytes = hex_bytes();
    // The row's cells on the screen: its layout, or the narrower screen's
    // width.
    const int shown = std::min(geo.cols, viewer::hex_row_width);
    for (; place.row < geo.text_rows; ++place.row) {
        uint8_t bytes[16];
        int count = 0;
        const int64_t first = place.pos;
        for (int k = 0; k < row_bytes; ++k, ++place.pos) {
            if (place.pos > file_length) continue; // offset stays at the byte after the file
            if (window.past_data()) {
                // On by two blocks: the window's second half becomes its first.
                load_window_at(window.block() + 2);
                window.advance(-2 * block_size);
                place.top_offset -= 2 * block_size;
            }
            bytes[count++] = window.at(window.offset());
            window.advance(1);
        }
        uint8_t text[viewer::hex_row_width];
        const viewer::hex_columns c = viewer::hex_row(first, bytes, count, text, row_bytes);
        // A search's find begins the page: its characters on the first row
        // get bit 7, never the last column; every other cell has it clear.
        uint8_t cells[2 * viewer::hex_row_width];
        for (int k = 0; k < viewer::hex_row_width; ++k) {
            int attr = colours.text;
            if (search.find_shown()) {
                const bool found = place.row == 0 && k >= c.chars &&
                                   k < c.chars + search.length() && k < viewer::hex_row_width - 1 &&
                                   (row_bytes == 16 || k < c.chars + row_bytes);
                attr = found ? attr | 0x80 : attr & ~0x80;
            }
            cells[2 * k] = text[k];
            cells[2 * k + 1] = static_cast<uint8_t>(attr);
        }
        const int y = geo.first_row + place.row;
        dos::puttext(1, y, shown, y, cells);
        // A wider screen's row goes on in blanks of the text's colours.
        if (geo.cols > viewer::hex_row_width) {
            uint8_t rest[2 * viewer::screen_geometry::most_cols];
            const int n = geo.cols - viewer::hex_row_width;
            for (int k = 0; k < n; ++k) {
                rest[2 * k] = ' ';
                rest[2 * k + 1] = static_cast<uint8_t>(colours.text & ~0x80);
            }
            dos::puttext(viewer::hex_row_width + 1, y, geo.cols, y, rest);
        }
    }
    banner.set(viewer::banner::line, "N/A");
    // A page that shows the file's last byte says so, as a text page does.
    if (place.pos > file_length) view_flags |= banner_dirty;
    if (view_flags & banner_dirty) show_tbanner();
    show_bbanner();
    growth.page_drawn();
}

// The moves. rem = top_pos mod the row's bytes brings the new page's first
// byte to a multiple of them; from the first page (byte 1) that is one byte
// back.

int showstrm::hex_aheadscreen() {
    const int row_bytes = hex_bytes();
    const int64_t rem = place.top_pos % row_bytes;
    // A paused stream is read on until the next page's bytes have come.
    const int64_t next_end = place.pos - rem + row_bytes * geo.text_rows;
    if (!pull_stream(row_bytes * geo.text_rows, [&] { return file_length >= next_end; }))
        return status;
    if (place.pos - rem > file_length) return 0; // the page reaches the end already
    place.pos = place.top_pos = place.pos - rem;
    hexdump();
    return status;
}

int showstrm::hex_backscreen() {
    const int row_bytes = hex_bytes();
    const int64_t rem = place.top_pos % row_bytes;
    place.pos = place.top_pos =
        std::max<int64_t>(place.top_pos - row_bytes * geo.text_rows - rem, 1);
    hexdump();
    return status;
}

int showstrm::hex_aheadaline() {
    const int row_bytes = hex_bytes();
    const int64_t next_end = place.pos + row_bytes - place.top_pos % row_bytes;
    if (!pull_stream(row_bytes, [&] { return file_length >= next_end; })) return status;
    if (place.pos > file_length) return 0; // the page reaches past the end
    const int64_t rem = place.top_pos % row_bytes;
    place.pos = place.top_pos = place.top_pos + row_bytes - rem;
    hexdump();
    return status;
}

int showstrm::hex_backaline() {
    const int row_bytes = hex_bytes();
    const int64_t rem = place.top_pos % row_bytes;
    place.pos = place.top_pos = std::max<int64_t>(place.top_pos - row_bytes - rem, 1);
    hexdump();
    return status;
}

int showstrm::hex_gotostart() {
    window.rewind(); // read afresh, as the text view's first page is
    place.pos = place.top_pos = 1;
    hexdump();
    return status;
}

// The row with the last byte goes 20 rows below the top (on a shorter page,
// its last row), unless the last block is that short: then the
// page begins with the last block's first byte.
int showstrm::hex_gotoend() {
    const int row_bytes = hex_bytes();
    growth.keep_to_end(true); // the page keeps to the end while the file grows
    int64_t last_block = 0;
    if (run.blocks > 0) {
        load_window_at(run.blocks);
        last_block = file_length - (run.blocks - 1) * block_size;
    }
    const int64_t r = file_length % row_bytes;
    // A page too short for that has the last row as its own last.
    const int64_t above = std::min(end_rows_above, geo.text_rows - 1) * int64_t{row_bytes};
    if (last_block > above)
        place.pos = file_length - r - above;
    else
        place.pos = file_length - last_block + 1;
    place.top_pos = place.pos;
    hexdump();
    growth.keep_to_end(false);
    return status;
}

int showstrm::hex_refresh() {
    status = 0;
    place.pos = place.top_pos;
    hexdump();
    return status;
}
