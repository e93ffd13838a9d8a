// The viewer's side of the index pass: starting it with the first page,
// what part of the index may be used while it runs, waiting for more of it
// (Esc gives the wait up), and its progress and totals on the status line.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/keycodes.h"
#include "viewer/job_meter.h"
#include "text/index_pass.h"
#include "viewer/showstrm.h"

void showstrm::start_index() {
    view_flags |= indexed;
    run.started = false;
    run.fault_reported = false;
    const bool in_background = run.background && file_length > index_wait_limit;
    // The first page stands whole, its status line too, and is on the
    // screen before the workers take the processors.
    if (in_background) {
        show_bbanner();
        dos::show_screen();
    }
    // A stream's bytes are counted as they come (the tail), not by the run.pass->
    const int64_t indexed_length = growth.streaming() ? 0 : file_length;
    run.tail.start(handle, indexed_length, geo.wrap, rule, &run.lines);
    engine::index_pass_options how;
    how.rule = rule;
    how.hook = run.hook;
    // The terminal is still taking the page just sent: the workers hold back
    // until the viewer has shown it and waits (on a machine of two
    // processors, even one worker slows the terminal), or a command waits
    // for the index.
    how.until_shown = in_background;
    run.pass->start(handle, indexed_length, geo.wrap, &run.lines, how);
    run.started = true;
    if (!in_background) finish_index();
}

void showstrm::finish_index() {
    if (!(view_flags & indexed)) return;
    run.pass->finish();
    report_read_fault();
}

bool showstrm::index_done() const {
    return (view_flags & indexed) && run.ended() && run.tail.covers(file_length);
}

int64_t showstrm::known_entries() const {
    if (!(view_flags & indexed) || !run.started) return 1; // entry 0 alone
    if (!run.pass->done()) return run.pass->entries_done() + 1;
    return run.tail.covers(file_length) ? run.blocks + 2 : run.tail.final_block() + 1;
}

int64_t showstrm::known_lines() const {
    return run.lines.line(std::min(known_entries() - 1, run.blocks));
}

int64_t showstrm::total_lines() const {
    return known_lines();
}

int64_t showstrm::entry_of_byte(int64_t byte) const {
    return std::clamp<int64_t>(viewer::file_window::block_of(byte), 0, run.blocks);
}

// Until ready(*this, n): the progress on the status line meanwhile (the
// wait task shows it), the keys typed taken (Esc gives up), asleep between
// the pass's wake-ups.
bool showstrm::wait_for_index(bool (*ready)(const showstrm& v, int64_t n), int64_t n) {
    if (run.started) run.pass->hurry();
    viewer::job_meter meter(nullptr, file_length, colours.bottom_banner);
    const bool got = meter.wait_until([&] { return ready(*this, n); }, nullptr, false);
    index_progress();
    return got;
}

bool showstrm::wait_for_byte(int64_t byte) {
    const int64_t entry = entry_of_byte(byte);
    run.pass->wake_at(entry);
    return wait_for_index([](const showstrm& v, int64_t e) { return v.entry_known(e); }, entry);
}

bool showstrm::wait_for_line(int64_t n) {
    return wait_for_index(
        [](const showstrm& v, int64_t k) { return v.index_done() || v.known_lines() >= k; }, n);
}

bool showstrm::wait_for_line_after(int64_t n) {
    return wait_for_index(
        [](const showstrm& v, int64_t k) { return v.index_done() || v.known_lines() > k; }, n);
}

bool showstrm::wait_for_total() {
    return wait_for_index([](const showstrm& v, int64_t) { return v.index_done(); }, 0);
}

void showstrm::set_total_text() {
    char total_text[viewer::banner::field_bytes];
    if (const char* notice = growth.cut().notice(dos::clock_ms()))
        std::snprintf(total_text, sizeof total_text, "%s", notice);
    else if (growth.too_large())
        std::snprintf(total_text, sizeof total_text, "too large to follow");
    else if (growth.streaming())
        stream_text(growth.data_seen(), growth.stream_length(), stream_paused(), total_text);
    else if (!(view_flags & indexed) || index_done())
        std::snprintf(total_text, sizeof total_text, "%" PRId64, total_lines());
    else if (run.ended())
        progress_text(run.tail.final_block() * block_size, file_length, total_text);
    else
        progress_text(run.started ? run.pass->bytes_done() : 0, file_length, total_text);
    banner.set(viewer::banner::total, total_text);
}

void showstrm::stream_text(bool data_seen, int64_t bytes, bool paused, char* out) {
    if (!data_seen) {
        std::snprintf(out, 21, "waiting for data");
        return;
    }
    char amount[11];
    amount_text(bytes, amount);
    std::snprintf(out, 21, "%s %s", paused ? "paused at" : "reading", amount);
}

void showstrm::amount_text(int64_t bytes, char* out) {
    // Four digits at most, in the largest unit that keeps them.
    const char* unit = "bytes";
    int64_t n = bytes;
    for (const char* next : {"KB", "MB", "GB", "TB", "PB", "EB"}) {
        if (n < 10000) break;
        n >>= 10;
        unit = next;
    }
    std::snprintf(out, 11, "%d %s", static_cast<int>(std::clamp<int64_t>(n, 0, 9999)), unit);
}

void showstrm::progress_text(int64_t done, int64_t total, char* out) {
    const int percent =
        total > 0 ? static_cast<int>(std::clamp<int64_t>(done * 100 / total, 0, 99)) : 0;
    std::snprintf(out, 12, "loading %2d%%", percent);
}

void showstrm::index_progress() {
    if (!(view_flags & indexed) || job_on_status) return;
    report_read_fault();
    const bool line_came = !place.line_known && fill_in_line();
    char shown[viewer::banner::field_bytes];
    std::memcpy(shown, banner.text(viewer::banner::total), sizeof shown);
    set_total_text();
    if (!line_came && std::strcmp(shown, banner.text(viewer::banner::total)) == 0)
        return; // nothing changed: nothing drawn
    show_status_row();
}

// Only the line is filled in: the page's rows were drawn from its first
// byte and stand as they are. This may run in any wait (the progress task),
// so it reads through the reader and leaves the window alone.
bool showstrm::fill_in_line() {
    if (place.line_known) return true;
    if (!byte_known(place.top_pos)) return false;
    const int64_t top = line_holding(place.top_pos);
    place.line = top + place.row; // the rows drawn from top_pos so far
    place.line_known = true;
    if (index_done()) place.limit_line(total_lines(), geo.text_rows);
    banner.set(viewer::banner::line, top);
    return true;
}

bool showstrm::settle_line() {
    if (fill_in_line()) return true;
    if (!wait_for_byte(place.top_pos)) return false;
    return fill_in_line();
}

// A failed read of the pass is told as a failed read of the file is (the
// critical-error box, for a device fault); the pass counts the bytes it did
// not get as NULs, as a window shows them.
void showstrm::report_read_fault() {
    if (run.fault_reported || !(view_flags & indexed)) return;
    const int code = run.pass->read_error();
    if (code == 0) return;
    run.fault_reported = true;
    dos::report_device_failure(code, dos::io_kind::read, handle);
}
