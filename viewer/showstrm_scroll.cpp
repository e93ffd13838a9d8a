// Scrolling and paging by display lines, and placing the window at any byte
// or display line. Every move costs a look-up in the line index and a window
// load or two: nothing is read from the file's start.
#include <algorithm>
#include <cstdio>

#include "text/index_pass.h"
#include "viewer/showstrm.h"

namespace {
// A paused stream is pulled on this much at a time: a page's worth for the
// moves of a page or a line, more on the way to its end.
constexpr int64_t page_pull = 64 * 1024;
constexpr int64_t end_pull = 8 * 1024 * 1024;
} // namespace

// After a page has been drawn, line is the display line after it, so its top
// line is line - geo.text_rows.

int showstrm::text_aheadscreen() {
    // A page whose line is not known yet is followed by the next while the
    // file goes on; the lines are counted when they are known.
    if (!fill_in_line() && place.pos <= file_length) {
        showpage();
        return status;
    }
    if (!settle_line()) return status;
    // A paused stream is read on until the next page's lines have all come.
    if (!pull_stream(page_pull,
                     [&] { return index_done() && total_lines() >= place.line + geo.text_rows; }))
        return status;
    // The file has a line after the page. While the index is built, a page
    // that ends inside the file is followed by one, whatever the total.
    if (!index_done()) {
        if (place.line <= known_lines() || place.pos <= file_length) {
            showpage();
            return status;
        }
        if (!wait_for_total()) return status;
    }
    if (total_lines() >= place.line) showpage();
    return status;
}

int showstrm::text_backscreen() {
    if (!settle_line()) return status;
    if (place.line <= geo.text_rows) return status;
    if (place.line <= 2 * geo.text_rows)
        return text_gotostart(); // the top line is within the first page
    if (!setindex(2 * geo.text_rows)) return status;
    showpage();
    return status;
}

int showstrm::text_aheadaline() {
    // Without its line, the page moves on by its own second row.
    if (!fill_in_line() && place.row_start(1) <= file_length) {
        place.pos = place.row_start(1);
        start_at_byte();
        showpage();
        return status;
    }
    if (!settle_line()) return status;
    // The last line of the file may become the top line, and no further.
    const int64_t next_top = place.line - geo.text_rows + 1;
    if (!pull_stream(page_pull, [&] { return index_done() && total_lines() > place.line; }))
        return status;
    if (!wait_for_line(next_top)) return status;
    if (total_lines() >= next_top) {
        setindex(geo.text_rows - 1);
        showpage();
    }
    return status;
}

int showstrm::text_backaline() {
    if (!settle_line()) return status;
    if (place.line <= geo.text_rows) return status;
    if (!setindex(geo.text_rows + 1)) return status; // on the first page: the first page again
    showpage();
    return status;
}

int showstrm::gotoend() {
    // A paused stream is read on to its end; Esc stops it there, and the
    // page goes to the end of what has come.
    pull_stream(end_pull, [] { return false; });
    return end_page();
}

int showstrm::text_gotoend() {
    if (!wait_for_total() || !settle_line()) return status;
    // From here the page keeps to the end while the file grows.
    growth.follow();
    if (total_lines() < place.line) return status; // the last line is on the page already
    // The last line goes on the second-to-last row, a blank row below it.
    if (file_length > window_size) load_window_at(run.blocks);
    place.line = total_lines();
    setindex(geo.text_rows - 2);
    growth.keep_to_end(true);
    showpage();
    growth.keep_to_end(false);
    return status;
}

// The window at the 8192-byte chunk that holds byte pos, offset at pos, and
// line and column those of pos: the next page begins exactly there, even in
// the middle of a display line. Draws nothing. Beyond the index built so far
// the page is drawn at once and its line is filled in later (fill_in_line).
void showstrm::start_at_byte() {
    place.pos = std::clamp<int64_t>(place.pos, 1, std::max<int64_t>(file_length, 1));
    // A text page begins with a whole character.
    if (!(view_flags & hex_mode)) place.pos = char_start(place.pos);
    const int64_t chunk_block = (place.pos - 1) / window_size * 4; // 0-based
    const int64_t target = (place.pos - 1) % window_size;
    place.top_offset = target;
    load_window_at(chunk_block + 1);
    place.column = 0;
    place.line_known = byte_known(place.pos);
    if (!place.line_known) {
        // The pass wakes the wait when it reaches the byte.
        run.pass->wake_at(entry_of_byte(place.pos));
        window.set_offset(target);
        return;
    }
    // The count starts at the last block that begins at or before target
    // (its entry is known, as target's is). A file that shrank has fewer
    // bytes in the window than the index saw.
    const size_t seen = static_cast<size_t>(std::min<int64_t>(target, window.count()));
    const size_t from = seen / block_size * block_size;
    const int carry =
        from == 0 ? window_carry()
                  : rule.carry_at(window.data() + from, from, window.avail_past(from + 1) - from);
    place.line =
        line_in_block(chunk_block + static_cast<int64_t>(from / block_size), window.data() + from,
                      seen - from, window.avail_past(seen + 1) - from, carry,
                      seen == static_cast<size_t>(target), &place.column);
    window.set_offset(target);
}

int64_t showstrm::line_in_block(int64_t entry, const uint8_t* p, size_t seen, size_t avail,
                                int carry, bool at_char, int* column) const {
    engine::scan_state s{run.lines.column(entry), carry};
    const int64_t line =
        run.lines.line(entry) + rule.count_to_char(p, seen, avail, geo.wrap, &s, at_char);
    *column = s.column;
    return line;
}

int64_t showstrm::line_holding(int64_t byte) {
    // The entry at the start of byte's block, as start_at_byte counts from.
    const int64_t entry = std::clamp<int64_t>((byte - 1) / block_size, 0, run.blocks);
    const int64_t from = entry * block_size; // offset of the block's first byte
    const size_t back = static_cast<size_t>(std::min<int64_t>(from, rule.reach()));
    const size_t seen = static_cast<size_t>(std::max<int64_t>(byte - 1 - from, 0));
    uint8_t b[block_size + 2 * engine::styled_reach + 2] = {};
    const int64_t first = from - static_cast<int64_t>(back);
    const unsigned n = static_cast<unsigned>(std::clamp<int64_t>(
        file_length - first, 0, static_cast<int64_t>(back + seen + rule.reach() + 1)));
    window.reader().read_filled(first, b, n);
    const uint8_t* p = b + back;
    const size_t avail = n > back ? n - back : 0;
    const int carry = back > 0 && avail > 0 ? rule.carry_at(p, back, avail) : 0;
    int column = 0;
    return line_in_block(entry, p, std::min(seen, avail), avail, carry, seen <= avail, &column);
}

// The window and offset at the first byte of display line target (clamped to
// the file's lines), line = target. The line index names the last block that
// begins before that line; the line then begins within the next 2049 bytes.
void showstrm::place_at_line(int64_t target) {
    // total_lines() is at least 1 once the index is built; before, line 1.
    // While it is built, callers ask for known lines only, whose entries
    // are all known.
    target = std::clamp<int64_t>(target, 1, std::max<int64_t>(total_lines(), 1));
    // The last entry whose line is below target (entry 0 when none is).
    const int64_t last = std::min(run.blocks, known_entries() - 1);
    const int64_t below = std::max<int64_t>(run.lines.first_entry_at_least(target, last) - 1, 0);
    load_window_at(below + 1);
    scan_to_line(target);
}

bool showstrm::scan_to_line(int64_t target) {
    place.line_known = true;
    // The scan starts at the last of the window's blocks whose first byte is
    // on a line before target: at most a block and a line to read, not the
    // whole window.
    const int64_t first = window.block() - 1; // the entry of the window's first byte
    int k = 0;
    for (int j = window_size / block_size - 1; j > 0; --j) {
        if (static_cast<size_t>(j) * block_size < window.count() && first + j <= run.blocks &&
            entry_known(first + j) && run.lines.line(first + j) < target) {
            k = j;
            break;
        }
    }
    const size_t from = static_cast<size_t>(k) * block_size;
    place.line = run.lines.line(first + k);
    const int carry =
        k == 0 ? window_carry()
               : rule.carry_at(window.data() + from, from, window.avail_past(from + 1) - from);
    engine::scan_state s{run.lines.column(first + k), carry};
    int64_t left = target - place.line;
    const size_t at = from + rule.skip(
                                 window.data() + from, window.count() - from,
                                 [&] { return window.avail() - from; }, geo.wrap, &s, &left);
    window.set_offset(static_cast<int64_t>(at));
    place.line = target - left;
    place.column = s.column;
    return left == 0;
}
