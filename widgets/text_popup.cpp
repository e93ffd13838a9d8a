// Opening and painting a pop-up over a fixed-width item text.
#include "widgets/text_popup.h"

#include <algorithm>

#include "platform/console.h"
#include "widgets/pointer_guard.h"
#include "widgets/popup_input.h"

namespace widgets {

bool text_popup::cut(int width) {
    if (items.built() && width == cut_width) return false;
    items.build(menu_text, text_len, width);
    cut_width = width;
    view.item_count = items.count();
    // Keeps the scroll position if it still names an item: 30 becomes 11 when 12 items are left,
    // and 0 when there are none.
    view.first_item = std::max(0, std::min(view.first_item, view.item_count - 1));
    return true;
}

// The caller sets view.item_rows first, since the frame takes its height from it. save_under()
// needs the rectangle from place() and must run before paint(), or the copy would hold the pop-up
// itself.
void text_popup::show(int width, int column, int row, int item_attr_, int bar_attr_,
                      int frame_attr_) {
    item_attr = item_attr_;
    bar_attr = dos::stand_out(bar_attr_, item_attr_); // seen without colours too
    frame_attr = frame_attr_;
    item_width = std::max(width, 1);
    frame.place(column, row, item_width, view.item_rows);
    frame.save_under(mouse);
    paint();
}

void text_popup::paint() {
    // One guard spans the whole painting, because the frame's draw functions do not hide the
    // pointer themselves.
    const pointer_hidden hidden(mouse);
    frame.draw_top(frame_attr, bar_attr, view.items_above(), view.items_below());
    cells line(static_cast<size_t>(item_width));
    for (int r = 0; r < view.item_rows; ++r) {
        int attr = bar && r == view.bar_row ? bar_attr : item_attr;
        items.fill(view.first_item + r, item_width, attr, line.data());
        frame.draw_row(r, line.data(), frame_attr);
    }
    frame.draw_bottom(frame_attr);
}

} // namespace widgets
