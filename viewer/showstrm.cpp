// The viewer object: its construction and its end.
#include "viewer/showstrm.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "text/index_pass.h"

showstrm::showstrm(int topbanner, int botbanner, int text, int help, int key, unsigned char mode,
                   unsigned char rows, int screen_rows_in, int screen_cols_in)
    : scan_buffer(new uint8_t[scan_size]), pass(new engine::index_pass) {
    start_mode = mode;
    topbanner_attr = topbanner;
    botbanner_attr = botbanner;
    text_attr = cur_attr = text;
    help_attr = help;
    mark_attr = (mode == dos::MONO || mode == dos::BW80) ? 0x01 : 0x7F;
    // The hot keys keep the menu line's background.
    key_attr = (key & 0x0F) | (topbanner_attr & 0xF0);
    start_rows = rows;
    // A row never holds more cells than its buffers.
    geo.cols = geo.wrap = viewer::screen_geometry::cols_of(screen_cols_in);
    geo.text_rows = viewer::screen_geometry::text_rows_of(screen_rows_in);

    // Until a file is taken the viewer shows an empty one: entry 0 of the
    // index says line 1, and no handle is read.
    line_index.reset(2);
    line_index.set(0, 1, 0);
    line_index.set(1, 1, 0);
    std::memset(row_cells, 0, sizeof row_cells);

    input_text[0] = last_file_name[0] = 0;

    dos::_setcursortype(dos::_NOCURSOR);
    // The index pass's progress and totals reach the status line whichever
    // loop waits: the main loop, a pop-up, a prompt, a box.
    progress_task = dos::wait_task([this] {
        const int sleep = intake();
        index_progress();
        return sleep;
    });
}

// The owned buffers go with their smart pointers and the line table.
showstrm::~showstrm() {
    progress_task.reset(); // before the parts it reads go
    unwatch_growth();
}
