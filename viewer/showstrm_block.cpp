// Marking a block with the cursor keys or the mouse, and unmarking it. The
// block (viewer/block_mark.h) is painted by the page drawing while marked.
#include <algorithm>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/input_event.h"
#include "viewer/showstrm.h"
#include "viewer/top_line_keys.h"
#include "widgets/pointer_guard.h"

namespace {

// While marking, the menu line's labels stand for the marking keys: Help for
// F1, Exit for Esc (it ends the marking, not the program), the moves for
// themselves. The labels of the other commands do nothing here.
unsigned menu_line_key(int x) {
    const unsigned key = top_line_key(x);
    switch (key) {
    case dos::S_H:
        return dos::S_F1;
    case dos::S_E:
        return dos::S_ESC;
    case dos::S_PGUP:
    case dos::S_PGDN:
    case dos::S_HOME:
    case dos::S_END:
    case dos::S_UP:
    case dos::S_DOWN:
        return key;
    default:
        return 0;
    }
}

} // namespace

int showstrm::markblock() {
    // Blocks are marked on text pages, and an empty file has no byte to mark.
    if ((view_flags & hex_mode) || file_length == 0) return status;
    // A press made before marking began (the click that chose it) sets no point.
    if (ui_flags & has_mouse)
        dos::next_input(dos::input_wait{dos::input_wait::no_wait, dos::input_wait::ignore,
                                        dos::input_wait::clicks_first});
    bool anchored = false, done = false;
    int col = 1, row = 3;
    dos::gotoxy(col, row);
    dos::_setcursortype(dos::_NORMALCURSOR);
    const viewer::box help = viewer::boxes::images().mark_help();
    displaybox(help);
    // The block runs to the last byte of the later point's character.
    auto last_of = [this](int64_t p) { return block_end_at(p); };
    while (!done && status == 0) {
        const unsigned key = next_mark_key(&col, &row);
        refreshscreen(); // takes the instruction box away
        bool follow = true;
        switch (key) {
        case dos::S_ESC:
            done = true;
            follow = false;
            clear_mark();
            refreshscreen();
            break;
        case dos::S_ENTER: {
            const int64_t p = byte_under_cursor(col, row);
            if (!anchored) {
                anchored = true;
                mark.anchor(p, block_end_at(p));
            } else {
                mark.extend_to(p, last_of);
                done = true;
                refreshscreen();
            }
            paint_cursor_cell(col, row);
            follow = false;
            break;
        }
        case dos::S_H:
        case dos::S_F1:
            displaybox(help);
            follow = false;
            break;
        case dos::S_HOME:
            gotostart();
            break;
        case dos::S_UP:
            if (row > 3)
                --row;
            else
                backaline();
            break;
        case dos::S_PGUP:
            backscreen();
            break;
        case dos::S_LEFT:
            if (col > 1) --col;
            break;
        case dos::S_RIGHT:
            if (col < geo.cols) ++col;
            break;
        case dos::S_END:
            gotoend();
            break;
        case dos::S_DOWN:
            if (row < geo.text_rows + 2)
                ++row;
            else
                aheadaline();
            break;
        case dos::S_PGDN:
            aheadscreen();
            break;
        default:
            break;
        }
        // Once the first point is set, the block follows the cursor as it
        // moves and as the page moves under it. A failed load ends marking
        // with its status, which a redraw would clear.
        if (follow && anchored && status == 0) {
            mark.extend_to(byte_under_cursor(col, row), last_of);
            refreshscreen();
        }
        dos::gotoxy(col, row);
    }
    dos::_setcursortype(dos::_NOCURSOR);
    return status;
}

int showstrm::unmarkblock() {
    clear_mark();
    refreshscreen();
    return status;
}

void showstrm::clear_mark() {
    mark.clear();
    colours.current = colours.text;
}

// The next key's scan code; with the mouse, a press of the left button (alone)
// stands for a key: in the text area it moves the cursor there and sets a
// point, on the menu line its label acts as its key. A press on the status
// line, which holds no byte, or beside the labels is passed over. Sleeps
// while nothing comes.
unsigned showstrm::next_mark_key(int* col, int* row) {
    const dos::input_wait sleep{-1, dos::input_wait::take,
                                (ui_flags & has_mouse) ? dos::input_wait::clicks_first
                                                       : dos::input_wait::no_clicks};
    for (;;) {
        const dos::input_event in = dos::next_input(sleep);
        if (in.kind == dos::input_event::key) return dos::scan_of(in.code);
        // The left button alone, still down as its press is read.
        if (in.kind != dos::input_event::click || in.buttons != 1) continue;
        const int x = std::clamp(in.x / 8, 0, geo.cols - 1), y = in.y / 8;
        if (y == 0) {
            if (const unsigned key = menu_line_key(x)) return key;
        } else if (y >= 2 && y < geo.text_rows + 2) {
            *col = x + 1;
            *row = y + 1;
            return dos::S_ENTER;
        }
    }
}

// The cell keeps what it shows, a Unicode character included; a wide
// character is painted whole, whichever half the cursor is on.
void showstrm::paint_cursor_cell(int col, int row) {
    const auto hidden = pointer_hidden();
    const int first = std::max(col - 1, 1), last = std::min(col + 1, geo.cols);
    dos::text_cell cells[3];
    if (dos::gettext_cells(first, row, last, row, cells)) {
        const int at = col - first;
        cells[at].attr = static_cast<uint8_t>(dos::stand_out(colours.mark, colours.text));
        if (cells[at].kind == dos::text_cell::continuation && at > 0)
            cells[at - 1].attr = cells[at].attr;
        if (cells[at].kind == dos::text_cell::wide && col < last)
            cells[at + 1].attr = cells[at].attr;
        dos::puttext_cells(first, row, last, row, cells);
    }
}
