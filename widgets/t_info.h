// The scrolling information box: a long text in a framed pop-up, paged with
// the keys and the arrow blocks, closed with Esc, Enter, another key or a click.
#pragma once

#include <string>

#include "widgets/popup_input.h"
#include "widgets/text_popup.h"

class t_info {
  public:
    // The text is the caller's; it must outlive the box. Nothing is drawn.
    t_info(const unsigned char* text, int length);
    t_info(const char* text, int length);

    // Draws the box with its frame's top-left corner at (column, row),
    // `width` characters to a line and `rows` lines, and runs it until the
    // user leaves (a key the box does not handle stays queued for the owner).
    // The lines are cut at `width`; on a screen too narrow for the box, each
    // is wrapped at its blanks to the width the screen holds. The first
    // visible line
    // is kept between openings, so rows stand blank below the last line when
    // the box opens taller than it was left. It stays on the screen until
    // erase_info.
    void make_info(int width, int rows, int column, int row, int item_attr, int bar_attr,
                   int frame_attr);
    void erase_info() { body.erase(); }
    void paint_info() { body.paint(); }
    void use_mouse() { body.mouse = true; }
    // One page up or down.
    void scroll_up() { body.view.page_up(); }
    void scroll_dn() { body.view.page_dn(); }

    int first_visible() const { return body.view.first_item; }

  private:
    // leave: the box closes.
    widgets::menu_step info_event(widgets::popup_input& in);
    widgets::menu_step info_click(int x, int y);

    const unsigned char* text;
    int length;
    std::string narrow_text;  // the lines wrapped for a narrow screen
    int narrow_width = 0;     // their width; 0: the text as given
    widgets::text_popup body; // no bar
};
