// The scrolling information box: a long text in a framed pop-up, paged with
// the keys and the arrow blocks, closed with Esc, Enter, another key or a click.
#pragma once

#include "widgets/item_table.h"
#include "widgets/list_view.h"
#include "widgets/popup_frame.h"

class t_info {
  public:
    // The text is the caller's; it must outlive the box. Nothing is drawn.
    t_info(const unsigned char* text, int length);
    t_info(const char* text, int length);

    // Draws the box with its frame's top-left corner at (column, row),
    // `width` characters to a line and `rows` lines, and runs it until the
    // user leaves (a key the box does not handle stays queued for the owner).
    // The lines are cut with the first call's width; the first visible line
    // is kept between openings, so rows stand blank below the last line when
    // the box opens taller than it was left. It stays on the screen until
    // erase_info.
    void make_info(int width, int rows, int column, int row, int item_attr, int bar_attr,
                   int frame_attr);
    void erase_info();
    void paint_info();
    void use_mouse() { mouse = true; }
    // One page up or down.
    void scroll_up() { view.page_up(); }
    void scroll_dn() { view.page_dn(); }

    int first_visible() const { return view.first_item; }

  private:
    enum class step { none, repaint, close };
    step info_event(widgets::popup_input& in);
    step info_click(int x, int y);

    const unsigned char* menu_text;
    int text_len;
    widgets::item_table items;
    widgets::list_view view; // first_item kept between openings; no bar
    widgets::popup_frame frame;
    bool mouse = false;
    int item_width = 0;
    int bar_attr = 0, item_attr = 0, frame_attr = 0;
};
