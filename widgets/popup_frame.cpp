// Frame cells (code page 437) and the save-under rectangle of a pop-up.
#include "widgets/popup_frame.h"

#include <algorithm>

#include "platform/console.h"
#include "widgets/pointer_guard.h"
#include "widgets/popup_input.h"

namespace widgets {

static_assert(sizeof(dos::cell) == 2, "a cell buffer is character and attribute bytes");

namespace {

constexpr unsigned char top_left = 0xDA, top_right = 0xBF, bottom_left = 0xC0, bottom_right = 0xD9,
                        horizontal = 0xC4, vertical = 0xB3;
constexpr unsigned char arrow_up = 0x18, arrow_down = 0x19;

dos::cell make(unsigned char ch, int attr) {
    return dos::cell{ch, static_cast<uint8_t>(attr)};
}

// A frame row: its left cell, `inner` middle cells and its right cell.
cells frame_line(int inner, unsigned char left, unsigned char middle, unsigned char right,
                 int attr) {
    cells line;
    line.reserve(static_cast<size_t>(inner) + 2);
    line.push_back(make(left, attr));
    line.insert(line.end(), static_cast<size_t>(inner), make(middle, attr));
    line.push_back(make(right, attr));
    return line;
}

} // namespace

// On a 40-column screen, col 10 with width 30 would need column 41 for its right edge, so the
// frame moves to column 1. Negative sizes count as 0, which leaves just the border.
void popup_frame::place(int col, int row, int width, int height) {
    // A frame that would run past a narrow screen's right edge stands at its
    // left edge instead; the mouse's bounds follow box_col.
    box_col = dos::screen().cols < dos::screen_width && col + std::max(width, 0) + 1 > right_edge()
                  ? 1
                  : col;
    box_row = row;
    inner_width = std::max(width, 0);
    inner_height = std::max(height, 0);
}

int popup_frame::right_edge() {
    return std::min(dos::screen().cols, dos::screen_width);
}

void popup_frame::save_under(bool use_mouse) {
    const dos::screen_state& s = dos::screen();
    // Both corners are inclusive and clipped to the screen: box_col 5 with inner_width 10 saves
    // columns 5 to 16, the inner cells and both side edges.
    saved_left = std::max(box_col, 1);
    saved_top = std::max(box_row, 1);
    saved_right = std::min(box_col + inner_width + 1, right_edge());
    saved_bottom = std::min(box_row + inner_height + 1, s.rows);
    // Emptied before the test below, so that a frame wholly off the screen leaves no older copy
    // for restore() to put back.
    under.clear();
    if (saved_left > saved_right || saved_top > saved_bottom) return;
    under.resize(static_cast<size_t>(saved_right - saved_left + 1) *
                 static_cast<size_t>(saved_bottom - saved_top + 1));
    // Hidden before the read, so that the pointer's mark is not saved with the cells and put back
    // later as if it were text.
    const pointer_hidden hidden(use_mouse);
    dos::gettext_cells(saved_left, saved_top, saved_right, saved_bottom, under.data());
}

void popup_frame::restore(bool use_mouse) {
    if (under.empty()) return;
    {
        const pointer_hidden hidden(use_mouse);
        dos::puttext_cells(saved_left, saved_top, saved_right, saved_bottom, under.data());
    }
    // The swap releases the memory, which clear() would keep, and an empty `under` makes a second
    // restore() do nothing.
    std::vector<dos::text_cell>().swap(under);
}

// Draws a whole frame row starting at box_col, clipped to the screen.
void popup_frame::put_line(int row, const cells& line) const {
    if (row < 1 || row > dos::screen().rows) return;
    int first = std::max(box_col, 1);
    int last = std::min(box_col + static_cast<int>(line.size()) - 1, right_edge());
    if (first > last) return;
    // Skips the cells left of the screen: with box_col -1, first is 1 and drawing starts at the
    // line's third cell.
    dos::puttext(first, row, last, row, line.data() + (first - box_col));
}

void popup_frame::draw_top(int frame_attr, int block_attr, bool up, bool down) const {
    cells line = frame_line(inner_width, top_left, horizontal, top_right, frame_attr);
    // Block cells as offsets in `line`: the up block covers box_col + width - 9
    // to - 7, the down block box_col + width - 5 to - 3.
    auto block = [&](int first, unsigned char arrow) {
        for (int i = 0; i < 3; ++i) {
            int at = first + i;
            if (at < 1 || at > inner_width) continue;
            line[static_cast<size_t>(at)] = make(i == 1 ? arrow : ' ', block_attr);
        }
    };
    // With inner_width 20 the right corner is offset 21; the up block takes offsets 11 to 13 and
    // the down block 15 to 17, their arrows at 12 and 16. block_at() must be changed along with
    // these offsets.
    if (up) block(inner_width - 9, arrow_up);
    if (down) block(inner_width - 5, arrow_down);
    put_line(box_row, line);
}

void popup_frame::draw_row(int r, const dos::cell* inner, int frame_attr) const {
    cells line = frame_line(inner_width, vertical, ' ', vertical, frame_attr);
    std::copy(inner, inner + inner_width, line.begin() + 1);
    put_line(box_row + 1 + r, line);
}

// put_line() takes plain cells only, so its clipping to the screen is repeated here for text_cell.
void popup_frame::draw_row_cells(int r, const dos::text_cell* inner, int frame_attr) const {
    const int row = box_row + 1 + r;
    if (row < 1 || row > dos::screen().rows) return;
    std::vector<dos::text_cell> line;
    line.reserve(static_cast<size_t>(inner_width) + 2);
    const uint8_t attr = static_cast<uint8_t>(frame_attr);
    line.push_back(dos::text_cell::of_byte(vertical, attr));
    line.insert(line.end(), inner, inner + inner_width);
    line.push_back(dos::text_cell::of_byte(vertical, attr));
    const int first = std::max(box_col, 1);
    const int last = std::min(box_col + static_cast<int>(line.size()) - 1, right_edge());
    if (first > last) return;
    dos::puttext_cells(first, row, last, row, line.data() + (first - box_col));
}

void popup_frame::draw_bottom(int frame_attr) const {
    cells line = frame_line(inner_width, bottom_left, horizontal, bottom_right, frame_attr);
    put_line(box_row + inner_height + 1, line);
}

// Expects x snapped to its cell's first pixel, as popup_input::wait() gives it, so each upper
// bound is the first pixel of a block's third cell. With box_col 10 and inner_width 20, right is
// 232: the up block answers to 160 to 176, the down block to 192 to 208. The row is not tested,
// nor whether the block is drawn at present; info_click() checks y before it asks.
popup_frame::block popup_frame::block_at(int x) const {
    int right = hit_right();
    if (x < hit_left() || x > right) return no_block; // no block is drawn there
    if (x >= right - 40 && x <= right - 24) return down_block;
    if (x >= right - 72 && x <= right - 56) return up_block;
    return no_block;
}

} // namespace widgets
