// The viewer object: its construction and its end.
#include "viewer/showstrm.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "text/index_pass.h"

showstrm::showstrm(int topbanner, int botbanner, int text, int help, int key, unsigned char mode,
                   unsigned char /* rows */, int screen_rows_in, int screen_cols_in)
    : colours(topbanner, botbanner, text, help, key, mode), scan_buffer(new uint8_t[scan_size]) {
    // A row never holds more cells than its buffers.
    geo.cols = geo.wrap = viewer::screen_geometry::cols_of(screen_cols_in);
    geo.text_rows = viewer::screen_geometry::text_rows_of(screen_rows_in);

    // Until a file is taken the viewer shows an empty one: entry 0 of the
    // index says line 1, and no handle is read.
    run.lines.reset(2);
    run.lines.set(0, 1, 0);
    run.lines.set(1, 1, 0);
    std::memset(row_cells, 0, sizeof row_cells);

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
