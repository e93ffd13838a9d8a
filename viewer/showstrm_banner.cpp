// The viewer's two banner lines (menu line, status line) as the viewer's
// state has them say, the mouse pointer around drawing, and the left
// button's presses.
#include <string_view>

#include "platform/console.h"
#include "platform/mouse_driver.h"
#include "viewer/showstrm.h"
#include "widgets/pointer_guard.h"

int showstrm::show_tbanner() {
    const bool past_end = place.pos > file_length;
    if (!past_end) view_flags &= ~banner_dirty;
    using mark_shown = viewer::banner::mark;
    banner.draw_menu(past_end      ? mark_shown::end_of_file
                     : rule.utf8() ? mark_shown::utf8
                                   : mark_shown::program,
                     colours.top_banner, colours.key, geo.cols);
    return 0;
}

int showstrm::show_bbanner() {
    // Laid out afresh each time, so that a long number shown before leaves
    // nothing behind.
    set_total_text();
    // While the index is built, the word loading stands out as it did on
    // the loading row. The total comes after the name and the position, so
    // its text is the last "loading " of the row.
    std::string_view lit;
    if ((!index_done() && (view_flags & indexed)) || growth.streaming())
        lit = !growth.streaming()   ? "loading "
              : !growth.data_seen() ? "waiting "
              : stream_paused()     ? "paused "
                                    : "reading ";
    banner.draw_status(colours.bottom_banner, lit, rule.utf8(), geo.cols);
    return 0;
}

int showstrm::use_mouse() {
    ui_flags |= has_mouse;
    return 0;
}

void showstrm::show_status_row() {
    const auto hidden = pointer_hidden();
    show_bbanner();
}
