// The information box: its own key and click table over the pop-up frame
// and the page moves of list_view.
#include "widgets/t_info.h"

#include <algorithm>

#include "platform/keycodes.h"
#include "widgets/popup_input.h"

t_info::t_info(const unsigned char* text, int length) : menu_text(text), text_len(length) {}

t_info::t_info(const char* text, int length)
    : t_info(reinterpret_cast<const unsigned char*>(text), length) {}

void t_info::make_info(int width, int rows, int column, int row, int item_attr_, int bar_attr_,
                       int frame_attr_) {
    item_attr = item_attr_;
    bar_attr = bar_attr_;
    frame_attr = frame_attr_;
    if (!items.built()) {
        items.build(menu_text, text_len, width);
        view.item_count = items.count();
    }
    item_width = std::max(width, 1);
    view.item_rows = std::max(rows, 0);
    view.last_row = view.item_rows - 1;
    frame.place(column, row, item_width, view.item_rows);
    frame.save_under(mouse);
    paint_info();
    widgets::popup_input in(mouse);
    in.forget_press();
    for (;;) {
        step s = info_event(in);
        if (s == step::close) return;
        if (s == step::repaint) paint_info();
    }
}

void t_info::erase_info() {
    frame.restore(mouse);
}

void t_info::paint_info() {
    widgets::hide_pointer(mouse);
    frame.draw_top(frame_attr, bar_attr, view.items_above(), view.items_below());
    widgets::cells line(static_cast<size_t>(item_width));
    for (int r = 0; r < view.item_rows; ++r) {
        items.fill(view.first_item + r, item_width, item_attr, line.data());
        frame.draw_row(r, line.data(), frame_attr);
    }
    frame.draw_bottom(frame_attr);
    widgets::show_pointer(mouse);
}

// Only the arrow blocks on the top edge scroll; a click anywhere else, the
// text included, closes the box.
t_info::step t_info::info_click(int x, int y) {
    if (y != frame.hit_top() - 8) return step::close;
    switch (frame.block_at(x)) {
    case widgets::popup_frame::down_block:
        if (!view.items_below()) return step::none;
        scroll_dn();
        return step::repaint;
    case widgets::popup_frame::up_block:
        if (!view.items_above()) return step::none;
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
    step s = step::repaint;
    switch (e.scan) {
    case dos::S_ESC:
    case dos::S_ENTER:
        s = step::close;
        break;
    case dos::S_HOME:
        view.first_item = 0;
        break;
    case dos::S_UP:
        if (view.first_item > 0) --view.first_item;
        break;
    case dos::S_PGUP:
        scroll_up();
        break;
    case dos::S_END:
        view.first_item = view.last_first();
        break;
    case dos::S_DOWN:
        if (view.first_item + view.item_rows < view.item_count) ++view.first_item;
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
