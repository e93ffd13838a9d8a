// The information box: its own key and click table over the pop-up frame
// (the arrow blocks act as in the menus) and the page moves of body.view.
#include "widgets/t_info.h"

#include <algorithm>

#include "platform/keycodes.h"
#include "widgets/popup_input.h"

t_info::t_info(const unsigned char* text, int length) : body(text, length) {}

t_info::t_info(const char* text, int length)
    : t_info(reinterpret_cast<const unsigned char*>(text), length) {}

void t_info::make_info(int width, int rows, int column, int row, int item_attr, int bar_attr,
                       int frame_attr) {
    body.cut(width);
    body.view.item_rows = std::max(rows, 0);
    body.show(width, column, row, item_attr, bar_attr, frame_attr);
    widgets::popup_input in(body.mouse);
    in.forget_press();
    for (;;) {
        widgets::menu_step s = info_event(in);
        if (s == widgets::menu_step::leave) return;
        if (s == widgets::menu_step::repaint) paint_info();
    }
}

// Only the arrow blocks on the top edge scroll; a click anywhere else, the
// text included, closes the box.
widgets::menu_step t_info::info_click(int x, int y) {
    if (y != body.frame.hit_top() - 8) return widgets::menu_step::leave;
    return widgets::arrow_click(body.view, body.frame, x);
}

widgets::menu_step t_info::info_event(widgets::popup_input& in) {
    widgets::popup_event e = in.wait();
    if (e.kind == widgets::popup_event::leave) return widgets::menu_step::leave;
    if (e.kind == widgets::popup_event::click) return info_click(e.x, e.y);
    widgets::list_view& v = body.view;
    widgets::menu_step s = widgets::menu_step::repaint;
    switch (e.scan) {
    case dos::S_ESC:
    case dos::S_ENTER:
        s = widgets::menu_step::leave;
        break;
    case dos::S_HOME:
        v.first_item = 0;
        break;
    case dos::S_UP:
        if (v.first_item > 0) --v.first_item;
        break;
    case dos::S_PGUP:
        scroll_up();
        break;
    case dos::S_END:
        v.first_item = v.last_first();
        break;
    case dos::S_DOWN:
        if (v.first_item + v.item_rows < v.item_count) ++v.first_item;
        break;
    case dos::S_PGDN:
        scroll_dn();
        break;
    default:
        return widgets::menu_step::leave; // the key stays queued for the owner
    }
    widgets::popup_input::take_key();
    return s;
}
