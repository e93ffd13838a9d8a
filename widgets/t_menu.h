// The framed pop-up menu: items of a fixed width over a caller's text, a
// highlight bar moved with the keys, items chosen with Enter or a click.
#pragma once

#include "widgets/item_table.h"
#include "widgets/list_view.h"
#include "widgets/popup_frame.h"

class t_menu {
  public:
    // The text is the caller's; it must outlive the menu. Nothing is drawn.
    t_menu(const unsigned char* text, int length);
    t_menu(const char* text, int length);

    // Draws the menu with its frame's top-left corner at (column, row),
    // `width` characters to an item and `rows` visible items (at most as many
    // as there are items), and runs it: the chosen item's number from 1, or 0
    // when the user left without choosing (a key the menu does not handle
    // stays queued for the owner). The items are cut with the first call's
    // width. The menu stays on the screen until erase_menu.
    int make_menu(int width, int rows, int column, int row, int item_attr, int bar_attr,
                  int frame_attr);
    // Puts back the screen under the menu; once after every make_menu.
    void erase_menu();
    void paint_menu();
    // Only when a mouse driver is present: the menu then reads the left
    // button and hides the pointer while drawing.
    void use_mouse() { mouse = true; }
    void scroll_up() { view.line_up(); }
    void scroll_dn() { view.line_dn(); }
    void mouse_scroll_up() { view.page_up(); }
    void mouse_scroll_dn() { view.page_dn(); }

    // The highlighted item (from 1) and the first visible one (from 0).
    int highlighted() const { return view.first_item + view.bar_row + 1; }
    int first_visible() const { return view.first_item; }

  private:
    const unsigned char* menu_text;
    int text_len;
    widgets::item_table items;
    widgets::list_view view; // kept between openings
    widgets::popup_frame frame;
    bool mouse = false;
    int item_width = 0;
    int bar_attr = 0, item_attr = 0, frame_attr = 0;
    int choice = 0;
};
