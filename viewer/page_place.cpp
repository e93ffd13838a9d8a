// The page's place: the rules between its rows, its lines and the screen.
#include "viewer/page_place.h"

#include <algorithm>

namespace viewer {

page_place::row_bytes page_place::bytes_of_screen_row(int screen_row, int text_rows) const {
    const int r =
        std::clamp(screen_row - screen_geometry::first_row, 0, std::max(text_rows - 1, 0));
    return {starts_[r], starts_[r + 1]};
}

void page_place::as_if_drawn(int text_rows, int64_t total) {
    top_pos = pos;
    line += text_rows;
    if (total >= 0) limit_line(total, text_rows);
}

void page_place::reset() {
    row = 0;
    line = 1;
    line_known = true;
    line_before = 0;
}

} // namespace viewer
