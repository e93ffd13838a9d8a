// The frame of a pop-up: its place on the screen, the screen saved under it,
// and the single-line frame with the arrow blocks on its top edge.
#pragma once

#include <vector>

#include "platform/screen.h"

namespace widgets {

using cells = std::vector<dos::cell>;

class popup_frame {
  public:
    enum block { no_block, up_block, down_block };

    // Top-left corner (col, row), 1-based; the inner area is width x height.
    void place(int col, int row, int width, int height);
    int col() const { return box_col; }
    int row() const { return box_row; }

    // Copies the screen under the frame (the part of it that is on the
    // screen) and puts it back as it was, Unicode cells included; restore
    // frees the copy and does nothing when nothing is saved.
    void save_under(bool use_mouse);
    void restore(bool use_mouse);

    // The top edge with the up and down arrow blocks when they apply. The
    // blocks stand 9 and 5 columns left of the right corner; cells that would
    // fall outside the top edge (a frame narrower than 10) are left out, so
    // that nothing is drawn outside the saved rectangle.
    void draw_top(int frame_attr, int block_attr, bool up, bool down) const;
    // Inner row r (from 0) between its two side edges; `inner` holds width cells.
    void draw_row(int r, const dos::cell* inner, int frame_attr) const;
    // The same with cells that may show Unicode characters.
    void draw_row_cells(int r, const dos::text_cell* inner, int frame_attr) const;
    void draw_bottom(int frame_attr) const;

    // Mouse bounds in pixels (8 to a cell) of the inner area.
    int hit_left() const { return box_col * 8; }
    int hit_right() const { return (box_col + inner_width - 1) * 8; }
    int hit_top() const { return box_row * 8; }
    int hit_bottom() const { return (box_row + inner_height - 1) * 8; }
    // Which arrow block's columns pixel x falls in (on the top edge).
    block block_at(int x) const;

  private:
    // The last column a frame uses: the screen's, at most 80 (wider screens
    // keep the frames where they stand at 80).
    static int right_edge();
    void put_line(int row, const cells& line) const;

    int box_col = 1, box_row = 1, inner_width = 0, inner_height = 0;
    int saved_left = 0, saved_top = 0, saved_right = 0, saved_bottom = 0;
    std::vector<dos::text_cell> under; // the saved screen, exactly; empty when nothing is saved
};

} // namespace widgets
