// The window of a scrolling list over its items and the highlight bar in it,
// with the line, page and key moves that the pop-ups share.
#pragma once

namespace widgets {

class popup_frame;
class popup_input;

// Invariants while a menu is shown (rows >= 1): 0 <= bar_row <= last_row and
// 0 <= first_item. A list with no rows has no bar to move: every move then
// leaves it alone.
struct list_view {
    int first_item = 0; // item in the first visible row
    int bar_row = 0;    // row of the highlight bar, 0 = first visible row
    int item_rows = 0;  // visible rows
    int item_count = 0;

    int last_row() const { return item_rows - 1; }
    bool items_above() const { return first_item > 0; }
    // Also true while rows stand empty below the last item (a box opened
    // with more rows than it had before): a page down then pulls the last
    // item to the bottom row.
    bool items_below() const { return first_item + item_rows != item_count; }
    int last_first() const; // first_item that puts the last item on the bottom row

    // The bar moves inside the window; the window moves by one item only
    // when the bar pushes against its top or bottom row.
    void line_up();
    void line_dn();
    // Page moves: the bar keeps its row.
    void page_up();
    void page_dn();
    // Home, Up, PgUp, End, Down and PgDn of a menu with a bar: true when
    // `scan` is one of them (the move is made).
    bool move_key(unsigned scan);
};

// What one event of a menu's loop asks of its owner.
enum class menu_step { none, repaint, choose, leave };

// A click on the frame's top edge at pixel x: on an arrow block, a page
// that way (repaint), or none when no item lies that way; elsewhere, leave.
menu_step arrow_click(list_view& v, const popup_frame& f, int x);

// Waits for one event of a menu with a highlight bar and acts on it: keys as
// above, Enter chooses the bar's item, Esc and unlisted keys leave (an
// unlisted key stays queued), clicks on the arrow blocks page, a click on an
// item row moves the bar there and chooses it, any other click leaves.
// `items_from` is the inner row of the frame that shows the first item.
menu_step menu_event(popup_input& in, list_view& v, const popup_frame& f, int items_from);

// The loop of such a menu: paints after every move and returns the chosen
// item (from 0) or -1. An Enter on a list with no items chooses nothing.
template <class Paint>
int run_menu(popup_input& in, list_view& v, const popup_frame& f, int items_from, Paint paint) {
    for (;;) {
        switch (menu_event(in, v, f, items_from)) {
        case menu_step::none:
            break;
        case menu_step::repaint:
            paint();
            break;
        case menu_step::leave:
            return -1;
        case menu_step::choose: {
            int chosen = v.first_item + v.bar_row;
            return chosen >= 0 && chosen < v.item_count ? chosen : -1;
        }
        }
    }
}

} // namespace widgets
