// The pop-up menu: opening, painting and closing; its key and click loop is
// the one of every menu with a highlight bar (list_view).
#include "widgets/t_menu.h"

#include <algorithm>

#include "widgets/popup_input.h"

t_menu::t_menu(const unsigned char* text, int length) : menu_text(text), text_len(length) {}

t_menu::t_menu(const char* text, int length)
    : t_menu(reinterpret_cast<const unsigned char*>(text), length) {}

int t_menu::make_menu(int width, int rows, int column, int row, int item_attr_, int bar_attr_,
                      int frame_attr_) {
    item_attr = item_attr_;
    bar_attr = bar_attr_;
    frame_attr = frame_attr_;
    if (!items.built()) {
        items.build(menu_text, text_len, width);
        view.item_count = items.count();
        // The bar starts on the last visible row, not the first.
        view.bar_row = std::min(rows, view.item_count) - 1;
    }
    item_width = std::max(width, 1);
    // More rows than items would show rows that are no item and let the bar
    // stand on them: the menu is as high as its items.
    view.item_rows = std::max(0, std::min(rows, view.item_count));
    view.last_row = view.item_rows - 1;
    view.first_item = std::max(0, std::min(view.first_item, view.last_first()));
    view.bar_row = std::max(0, std::min(view.bar_row, view.last_row));
    frame.place(column, row, item_width, view.item_rows);
    frame.save_under(mouse);
    paint_menu();
    widgets::popup_input in(mouse);
    in.forget_press();
    int chosen = widgets::run_menu(in, view, frame, 0, [this] { paint_menu(); });
    choice = chosen + 1;
    return choice;
}

void t_menu::erase_menu() {
    frame.restore(mouse);
}

void t_menu::paint_menu() {
    widgets::hide_pointer(mouse);
    frame.draw_top(frame_attr, bar_attr, view.items_above(), view.items_below());
    widgets::cells line(static_cast<size_t>(item_width));
    for (int r = 0; r < view.item_rows; ++r) {
        int attr = r == view.bar_row ? bar_attr : item_attr;
        items.fill(view.first_item + r, item_width, attr, line.data());
        frame.draw_row(r, line.data(), frame_attr);
    }
    frame.draw_bottom(frame_attr);
    widgets::show_pointer(mouse);
}
