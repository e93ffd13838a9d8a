// Moves of a list window and the key and click table of a menu with a bar.
#include "widgets/list_view.h"

#include "platform/keycodes.h"
#include "widgets/popup_frame.h"
#include "widgets/popup_input.h"

namespace widgets {

int list_view::last_first() const {
    // Never below 0: a list shorter than its window starts at its top.
    return item_count > item_rows ? item_count - item_rows : 0;
}

void list_view::line_up() {
    if (item_rows <= 0) return;
    if (bar_row == 0 && first_item > 0) --first_item;
    if (bar_row > 0) --bar_row;
}

void list_view::line_dn() {
    if (item_rows <= 0) return;
    if (bar_row == last_row() && first_item + item_rows < item_count) ++first_item;
    if (bar_row < last_row()) ++bar_row;
}

void list_view::page_up() {
    if (first_item > 0) first_item = first_item > item_rows ? first_item - item_rows : 0;
}

void list_view::page_dn() {
    if (first_item + 2 * item_rows > item_count)
        first_item = last_first();
    else
        first_item += item_rows;
}

bool list_view::move_key(unsigned scan) {
    if (scan != dos::S_HOME && scan != dos::S_UP && scan != dos::S_PGUP && scan != dos::S_END &&
        scan != dos::S_DOWN && scan != dos::S_PGDN)
        return false;
    if (item_rows <= 0) return true; // nothing to move over
    switch (scan) {
    case dos::S_HOME:
        first_item = bar_row = 0;
        break;
    case dos::S_UP:
        line_up();
        break;
    case dos::S_PGUP:
        if (bar_row != 0)
            bar_row = 0;
        else
            page_up();
        break;
    case dos::S_END:
        first_item = last_first();
        bar_row = last_row();
        break;
    case dos::S_DOWN:
        line_dn();
        break;
    case dos::S_PGDN:
        if (bar_row != last_row())
            bar_row = last_row();
        else
            page_dn();
        break;
    }
    return true;
}

menu_step arrow_click(list_view& v, const popup_frame& f, int x) {
    switch (f.block_at(x)) {
    case popup_frame::down_block:
        if (!v.items_below()) return menu_step::none;
        v.page_dn();
        return menu_step::repaint;
    case popup_frame::up_block:
        if (!v.items_above()) return menu_step::none;
        v.page_up();
        return menu_step::repaint;
    case popup_frame::no_block:
        break;
    }
    return menu_step::leave;
}

namespace {

// A click at pixel (x, y), tested in this order: outside the item columns;
// the top edge (its arrow blocks); above the first item row or below the
// last; an item row.
menu_step menu_click(list_view& v, const popup_frame& f, int items_from, int x, int y) {
    if (x < f.hit_left() || x > f.hit_right()) return menu_step::leave;
    if (y == f.hit_top() - 8) return arrow_click(v, f, x);
    int items_top = f.hit_top() + 8 * items_from;
    if (y < items_top || y > f.hit_bottom()) return menu_step::leave;
    v.bar_row = (y - items_top) / 8;
    return menu_step::choose;
}

} // namespace

menu_step menu_event(popup_input& in, list_view& v, const popup_frame& f, int items_from) {
    popup_event e = in.wait();
    if (e.kind == popup_event::leave) return menu_step::leave;
    if (e.kind == popup_event::click) return menu_click(v, f, items_from, e.x, e.y);
    if (e.scan == dos::S_ESC) {
        popup_input::take_key();
        return menu_step::leave;
    }
    if (e.scan == dos::S_ENTER) {
        popup_input::take_key();
        return menu_step::choose;
    }
    if (!v.move_key(e.scan)) return menu_step::leave; // the key stays for the owner
    popup_input::take_key();
    return menu_step::repaint;
}

} // namespace widgets
