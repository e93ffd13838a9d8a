// The viewer object: its construction and its end.
#include "viewer/showstrm.h"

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
    screen_rows = screen_rows_in;
    screen_cols = screen_cols_in;
    text_rows = screen_rows - 2;
    if (text_rows < 1) text_rows = 1;
    if (text_rows > max_rows) text_rows = max_rows;

    // Until a file is taken the viewer shows an empty one: entry 0 of the
    // index says line 1, and no handle is read.
    line_index.reset(2);
    line_index.set(0, 1, 0);
    line_index.set(1, 1, 0);
    std::memset(row_cells, 0, sizeof row_cells);
    std::memset(row_starts, 0, sizeof row_starts);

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
