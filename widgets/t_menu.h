// The framed pop-up menu: items of a fixed width over a caller's text, a
// highlight bar moved with the keys, items chosen with Enter or a click.
#pragma once

#include "widgets/text_popup.h"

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
    void erase_menu() { body.erase(); }
    void paint_menu() { body.paint(); }
    // Only when a mouse driver is present: the menu then reads the left
    // button and hides the pointer while drawing.
    void use_mouse() { body.mouse = true; }
    void scroll_up() { body.view.line_up(); }
    void scroll_dn() { body.view.line_dn(); }
    void mouse_scroll_up() { body.view.page_up(); }
    void mouse_scroll_dn() { body.view.page_dn(); }

    // The highlighted item (from 1) and the first visible one (from 0).
    int highlighted() const { return body.view.first_item + body.view.bar_row + 1; }
    int first_visible() const { return body.view.first_item; }

  private:
    widgets::text_popup body;
    int choice = 0;
};
