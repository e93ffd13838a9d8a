// The pop-up menu: where its bar starts and how high it is; its key and
// click loop is the one of every menu with a highlight bar (list_view).
#include "widgets/t_menu.h"

#include <algorithm>

#include "widgets/popup_input.h"

t_menu::t_menu(const unsigned char* text, int length) : body(text, length) {
    body.bar = true;
}

t_menu::t_menu(const char* text, int length)
    : t_menu(reinterpret_cast<const unsigned char*>(text), length) {}

int t_menu::make_menu(int width, int rows, int column, int row, int item_attr, int bar_attr,
                      int frame_attr) {
    widgets::list_view& v = body.view;
    // The bar starts on the last visible row, not the first.
    if (body.cut(width)) v.bar_row = std::min(rows, v.item_count) - 1;
    // More rows than items would show rows that are no item and let the bar
    // stand on them: the menu is as high as its items.
    v.item_rows = std::max(0, std::min(rows, v.item_count));
    v.first_item = std::max(0, std::min(v.first_item, v.last_first()));
    v.bar_row = std::max(0, std::min(v.bar_row, v.item_rows - 1));
    body.show(width, column, row, item_attr, bar_attr, frame_attr);
    widgets::popup_input in(body.mouse);
    in.forget_press();
    choice = widgets::run_menu(in, v, body.frame, 0, [this] { body.paint(); }) + 1;
    return choice;
}
