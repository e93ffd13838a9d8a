// What the menu and the information box have in common: a caller's text cut
// into fixed-width items, the window over them, the frame and the colours.
#pragma once

#include "widgets/item_table.h"
#include "widgets/list_view.h"
#include "widgets/popup_frame.h"

namespace widgets {

class text_popup {
  public:
    // The text is the caller's; it must outlive the pop-up.
    text_popup(const unsigned char* text, int length) : menu_text(text), text_len(length) {}

    // Another text (the caller's, outliving the pop-up), cut afresh.
    void set_text(const unsigned char* text, int length) {
        menu_text = text;
        text_len = length;
        items = item_table{};
        cut_width = 0;
    }
    // Cuts the text into items of `width` on the first call, and again for
    // another width; true when it did so now.
    bool cut(int width);
    // Places the frame at (column, row) around width x view.item_rows item
    // cells, saves the screen under it and paints.
    void show(int width, int column, int row, int item_attr, int bar_attr, int frame_attr);
    // Frame, arrow blocks and items; the bar's row in the bar colour when
    // `bar` is set.
    void paint();
    void erase() { frame.restore(mouse); }

    list_view view; // kept between openings
    popup_frame frame;
    bool mouse = false;
    bool bar = false; // a highlight bar is drawn (the menu has one, the box not)

  private:
    const unsigned char* menu_text;
    int text_len;
    item_table items;
    int cut_width = 0; // the items' width
    int item_width = 0;
    int bar_attr = 0, item_attr = 0, frame_attr = 0;
};

} // namespace widgets
