// Taking over a file, the window loads, the index pass that builds the line
// index, and placing the window at the start of a display line.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "viewer/line_scan.h"
#include "viewer/showstrm.h"

namespace {
// How often the loading row shows the index pass's progress.
constexpr auto progress_interval = std::chrono::milliseconds(250);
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
    status = 0;
    row = 0;
    at_eof = 0;
    block = 0;
    offset = 0;
    buf_count = 0;
    mark_start = mark_end = 0;
    view_flags = banner_dirty;
    ui_flags &= has_mouse;
    line = 1;
    line_before = 0;
    path = name;
    short_name(name, display_name);

    handle = handle_in;
    file_length = handle >= 0 ? dos::filelength(handle) : 0;
    if (file_length < 0) file_length = 0;
    tail_size = file_length % block_size;
    block_count = file_length / block_size + (tail_size != 0);
    if (!line_index.reset(block_count + 2)) {
        // No room for the index of a file this large: the viewer shows an
        // empty file and the caller learns why.
        file_length = tail_size = block_count = 0;
        line_index.reset(2);
        status = dos::e_not_enough_memory;
    }
    line_index.set(0, 1, 0);
}

void showstrm::window_load() {
    buf_count = 0;
    at_eof = 1;
    if (handle < 0) return;
    int64_t start = std::max<int64_t>(dos::tell(handle), 0);
    unsigned got = 0;
    status = dos::_dos_read(handle, buffer.get(), window_size, &got);
    unsigned expected =
        static_cast<unsigned>(std::clamp<int64_t>(file_length - start, 0, window_size));
    // The window holds what the file length promises, no more and no less: a
    // file that shrank reads as NUL bytes (blank cells, as the index pass
    // counts them), bytes beyond the length of a file that grew are never
    // shown, and the next load still starts where this window ends.
    if (got != expected) {
        if (got < expected) std::memset(buffer.get() + got, 0, expected - got);
        dos::lseek(handle, start + expected, SEEK_SET);
    }
    buf_count = expected;
    at_eof = start + expected >= file_length;
}

void showstrm::load_next_window() {
    window_load();
    block = std::min(block + 4, block_count);
    offset = 0;
}

void showstrm::parsefile(int keep_column) {
    view_flags |= indexed;
    // The pass reads through its own buffer; the window and the file position
    // that the page drawing left are put back as they were.
    const dos::offset_t window_end = handle >= 0 ? dos::tell(handle) : 0;
    if (handle >= 0) dos::lseek(handle, 0, SEEK_SET);

    uint8_t cells[160];
    loading_row(0, file_length, cells);
    dos::puttext(1, 2, screen_cols, 2, cells);
    auto shown = std::chrono::steady_clock::now();

    uint8_t* scan = scan_buffer.get();
    bool reading = handle >= 0;
    int64_t lines = 1;
    int64_t entry = 0;
    column = 0;
    line_index.set(0, 1, 0);
    for (int64_t start = 0; start < file_length; start += scan_size) {
        unsigned want = static_cast<unsigned>(std::min<int64_t>(scan_size, file_length - start));
        unsigned got = 0;
        // After a failed or short read the rest counts as NUL bytes, as the
        // window shows it; a failing device is not asked again for every chunk.
        if (reading && (dos::_dos_read(handle, scan, want, &got) != 0 || got < want))
            reading = false;
        if (got < want) std::memset(scan + got, 0, want - got);
        for (unsigned at = 0; at < want; at += block_size) {
            unsigned n = std::min<unsigned>(block_size, want - at);
            lines += viewer::count_breaks(scan + at, n, screen_cols, &column);
            line_index.set(++entry, lines, column);
        }
        auto now = std::chrono::steady_clock::now();
        if (now - shown >= progress_interval) {
            loading_row(start + want, file_length, cells);
            dos::puttext(1, 2, screen_cols, 2, cells);
            shown = now;
        }
    }
    line_index.set(block_count + 1, lines, column);

    if (handle >= 0) dos::lseek(handle, window_end, SEEK_SET);
    column = keep_column;
    std::snprintf(total_text, sizeof total_text, "%" PRId64, line_index.line(block_count));
    std::snprintf(length_text, sizeof length_text, "%" PRId64, file_length);
}

void showstrm::setindex(int64_t lines_back) {
    line_before = line;
    const int64_t target = line_before - lines_back;
    // A line that begins inside the window, after its first byte, is found by
    // scanning the window; any other is found through the line index, however
    // far back it begins (long pages, many rows, runs of CRs).
    if (block >= 1 && line_index.line(block - 1) < target && scan_to_line(target)) return;
    place_at_line(target);
}
