// Taking over a file, the window loads, and placing the window at the start
// of a display line.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/outputs.h"
#include "platform/stream.h"
#include "text/index_pass.h"
#include "viewer/showstrm.h"

namespace {
// A stream's first page waits for this much data, or this long, whichever
// comes first.
constexpr int64_t first_page_bytes = 8192;
constexpr int first_page_wait_ms = 250;
} // namespace

int showstrm::open(const char* name, int handle_in) {
    take_file(name, handle_in);
    return status;
}

int showstrm::pipe(int handle_in, const char* name) {
    take_file(name, handle_in);
    dos::_setcursortype(dos::_NOCURSOR);
    return status;
}

void showstrm::take_file(const char* name, int handle_in) {
    // The pass over the file before this one ends before its index goes.
    run.pass->stop();
    run.started = false;
    run.fault_reported = false;
    status = 0;
    mark.clear();
    search.set_any_case(false);
    search.hide_find();
    view_flags = banner_dirty;
    ui_flags &= has_mouse;
    place.reset();
    path = name;
    banner.set_name(name);

    handle = handle_in;
    window.attach(handle);
    // Whatever the program writes, it is never this file.
    dos::viewed_file(handle);
    // A stream starts with what comes within a moment, up to a page's worth;
    // the wait takes in the rest.
    if (handle >= 0 && dos::is_stream(handle))
        dos::stream_fill(handle, first_page_bytes, first_page_wait_ms);
    watch_growth();
    run.tail.start(handle, 0, geo.wrap, rule, &run.lines);
    file_length = handle >= 0 ? dos::filelength(handle) : 0;
    if (file_length < 0) file_length = 0;
    tail_size = file_length % block_size;
    run.blocks = file_length / block_size + (tail_size != 0);
    if (!run.lines.reset(run.blocks + 2)) {
        // No room for the index of a file this large: the viewer shows an
        // empty file and the caller learns why.
        file_length = tail_size = run.blocks = 0;
        run.lines.reset(2);
        status = dos::e_not_enough_memory;
    }
    run.lines.set(0, 1, 0);
    banner.set(viewer::banner::length, file_length);
}

void showstrm::load_window_at(int64_t first_block) {
    note_read(window.load_at(first_block, file_length));
}

void showstrm::load_next_window() {
    note_read(window.load_next(file_length));
}

bool showstrm::setindex(int64_t lines_back) {
    if (!settle_line()) return false; // lines back from a line not known yet
    const int64_t target = place.line - lines_back;
    if (!wait_for_line(target)) return false;
    place.line_before = place.line;
    // A line that begins inside the window, after its first byte, is found by
    // scanning the window; any other is found through the line index, however
    // far back it begins (long pages, many rows, runs of CRs).
    const int64_t first = window.block();
    if (first >= 1 && entry_known(first - 1) && run.lines.line(first - 1) < target &&
        scan_to_line(target))
        return true;
    place_at_line(target);
    return true;
}
