// Draws the console's cell grid through curses: code page 437 as Unicode or
// as the terminal's line-drawing set, the cells of Unicode characters as
// such where the terminal can show them, attributes as colour pairs and
// video attributes, and the notice that asks for a larger window.
#pragma once

#include <vector>

#include "platform/cell_style.h"
#include "platform/screen.h"

namespace dos {

class painter {
  public:
    // Once curses runs: what the terminal can show. pairs: colour pairs
    // usable besides pair 0.
    void start(const display_caps& caps, bool utf8, int pairs);
    // Brings curses' screen up to date with the grid and sends the changes.
    // full: the terminal's contents are unknown (resize, return from
    // suspension), so everything is sent again. Returns whether anything was sent.
    bool paint(screen_state& s, bool full);
    // The window is too small for the screen: the notice that says so is
    // all the terminal shows, and what is typed meanwhile is for nothing.
    bool notice_up() const { return notice_shown_; }

  private:
    void forget_terminal();
    void believe_unknown_attribute();
    void draw(screen_state& s, bool full);
    void draw_row(const screen_state& s, int row);
    void draw_notice(int need_cols, int need_rows);
    short pair_for(int fg, int bg);

    display_caps caps_;
    bool utf8_ = true;
    int pairs_ = 0;
    // Colour pairs are handed out as combinations appear: 8-colour
    // terminals have fewer pairs than the PC has combinations.
    std::vector<short> pair_of_;
    int next_pair_ = 1;
    bool pairs_ran_out_ = false;
    bool may_reset_pairs_ = true;
    bool notice_shown_ = false;
    bool first_paint_ = true; // the terminal's contents are unknown
    int notice_lines_ = 0, notice_cols_ = 0;
};

} // namespace dos
