// The information box: its own key and click table over the pop-up frame
// and the page moves of list_body.view.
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
        step s = info_event(in);
        if (s == step::close) return;
        if (s == step::repaint) paint_info();
    }
}

// Only the arrow blocks on the top edge scroll; a click anywhere else, the
// text included, closes the box.
t_info::step t_info::info_click(int x, int y) {
    if (y != body.frame.hit_top() - 8) return step::close;
    switch (body.frame.block_at(x)) {
    case widgets::popup_frame::down_block:
        if (!body.view.items_below()) return step::none;
        scroll_dn();
        return step::repaint;
    case widgets::popup_frame::up_block:
        if (!body.view.items_above()) return step::none;
        scroll_up();
        return step::repaint;
    case widgets::popup_frame::no_block:
        break;
    }
    return step::close;
}

t_info::step t_info::info_event(widgets::popup_input& in) {
    widgets::popup_event e = in.wait();
    if (e.kind == widgets::popup_event::leave) return step::close;
    if (e.kind == widgets::popup_event::click) return info_click(e.x, e.y);
    widgets::list_view& v = body.view;
    step s = step::repaint;
    switch (e.scan) {
    case dos::S_ESC:
    case dos::S_ENTER:
        s = step::close;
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
        return step::close; // the key stays queued for the owner
    }
    widgets::popup_input::take_key();
    return s;
}
