// A viewed file that grows: a stream (a pipe, a FIFO) copied in as its data
// comes, up to its read-ahead bound and then as far as commands pull it, or a
// file appended to while it is viewed. The program's wait takes the data in
// and counts the new bytes into the index, whichever loop waits; the page,
// the length and the totals follow between commands, where no pop-up covers
// the page. A file cut short is viewed afresh.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/files.h"
#include "platform/spool.h"
#include "platform/stream.h"
#include "text/line_scan.h"
#include "text/index_pass.h"
#include "viewer/showstrm.h"
#include "text/utf8_rule.h"
#include "viewer/job_meter.h"

namespace {

// What one run of the wait task may count before the wait looks at the keys
// again (the stream's share: growth_watch::intake_budget).
constexpr int64_t count_budget = 32 * 1024 * 1024;

} // namespace

void showstrm::watch_growth() {
    unwatch_growth();
    if (handle < 0) return;
    if (dos::is_stream(handle)) {
        growth.start_stream(dos::stream_status(handle), dos::read_ahead_bound());
        watch_source(growth.streaming());
        return;
    }
    growth.start_file(window.reader(), dos::filelength(handle));
    if (!watches.watch_changes(handle)) growth.look_from(dos::clock_ms());
}

void showstrm::unwatch_growth() {
    watches.stop();
    growth.stop();
    run.tail.take_error();
}

// The wait task's share: what a stream has brought copied in, a change of
// the file noticed, the new bytes counted. Nothing on the page changes here.
int showstrm::intake() {
    const bool was_pending = growth.pending();
    int sleep = growth.cut().notice_left_ms(dos::clock_ms());
    if (growth.streaming()) {
        // Past its bound the copy takes nothing more until it is pulled; the
        // disk's room is asked only while the copy goes on by itself.
        auto room = [] { return dos::spool_room(); };
        const int64_t allowed = growth.allowance(room);
        const dos::stream_state st =
            dos::stream_pump(handle, std::min(allowed, viewer::growth_watch::intake_budget));
        watch_source(growth.took(st, allowed, room));
    } else if (watches.changes_watched()) {
        if (watches.changed()) growth.note_growth();
    } else if (handle >= 0 && (view_flags & indexed) && !dos::is_stream(handle)) {
        const int64_t now = dos::clock_ms();
        if (growth.look_due(now) && dos::filelength(handle) != file_length) growth.note_growth();
        const int look = growth.look_left_ms(now);
        if (sleep < 0 || look < sleep) sleep = look;
    }
    if (run.ended() && !run.tail.count(file_length, count_budget)) sleep = 0;
    // Growth waits for the main loop; the throttle's time is the wait's.
    return growth.sleep_ms(sleep, was_pending, dos::clock_ms());
}

void showstrm::grow_to(int64_t new_length) {
    const int64_t blocks = new_length / block_size + (new_length % block_size != 0);
    // No room: the file stays as it was seen, and the status row says why.
    growth.set_too_large(!run.lines.grow(blocks + 2));
    if (growth.too_large()) return;
    run.tail.grown(file_length);
    file_length = new_length;
    tail_size = file_length % block_size;
    run.blocks = blocks;
    banner.set(viewer::banner::length, file_length);
    // A window that held the end holds more now.
    if (window.at_eof() && window.block() >= 1) load_window_at(window.block());
    if (!growth.streaming()) growth.cut().counted(window.reader(), file_length);
}

void showstrm::follow_growth() {
    // The tail's read fault is told here, on the screen's thread.
    if (const int err = run.tail.take_error())
        dos::report_device_failure(err, dos::io_kind::read, handle);
    if (growth.due(dos::clock_ms())) {
        // A file cut short is not waited for: its pass counts what is gone.
        if (!dos::is_stream(handle) && handle >= 0 &&
            growth.cut().cut(window.reader(), dos::filelength(handle)))
            start_again();
        else if (run.ended())
            show_growth();
    }
    if (growth.problem_due()) tell_stream_problem();
}

void showstrm::show_growth() {
    const int64_t now_length =
        dos::is_stream(handle) ? growth.stream_length() : dos::filelength(handle);
    const bool end_shown = place.pos > file_length;
    growth.followed(dos::clock_ms());
    const int64_t followed_ms = growth.last_follow_ms();
    // The notice of a cut goes with the next growth; a mere change (a writer
    // closing the file) keeps it through the pages drawn here.
    const bool grew = now_length > file_length;
    const int notice_left = grew ? -1 : growth.cut().notice_left_ms(followed_ms);
    if (grew) grow_to(now_length);
    if (!run.tail.count(file_length, count_budget))
        growth.note_growth(); // the rest on the next round
    const auto hidden = pointer_hidden();
    if (growth.following() && index_done()) {
        growth.keep_to_end(true);
        refreshscreen();
        end_page();
        growth.keep_to_end(false);
    } else if (end_shown) {
        growth.keep_to_end(growth.following());
        refreshscreen(); // the page fills in below its old end
        growth.keep_to_end(false);
    } else {
        show_bbanner();
    }
    if (notice_left > 0 && !growth.cut().notice(followed_ms)) {
        growth.cut().tell(followed_ms, notice_left);
        show_bbanner();
    }
}

// What came before the failure stays viewable; the box says why the rest
// is missing.
void showstrm::tell_stream_problem() {
    const int code = growth.problem();
    growth.problem_told();
    char reason[80];
    const char* broke = dos::stream_failure(handle); // a decompressor's: where its data broke
    if (!growth.write_failed())
        std::snprintf(reason, sizeof reason, "%s", broke ? broke : "Reading it failed.");
    else if (code == dos::e_disk_full)
        std::snprintf(reason, sizeof reason, "The disk of %s is full.", dos::temp_folder());
    else
        std::snprintf(reason, sizeof reason, "%s cannot be written.", dos::temp_folder());
    message_box("Not all of the data could be kept.", reason);
    if (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10); // its key, dropped as after a command
    refreshscreen();
}

// As if just opened: its new length, its index counted from its first byte,
// the page at its start or, after End, at its end; what was marked or found
// is gone with the bytes. The view (text or hex, the search's case) stays.
void showstrm::start_again() {
    const bool at_end = growth.following();
    const unsigned kept = view_flags & (hex_mode | insert_mode);
    const bool kept_case = search.any_case();
    take_file(path, handle);
    search.set_any_case(kept_case);
    growth.followed(dos::clock_ms());
    gotostart(); // the text page starts the index, as the first page of a file does
    view_flags |= kept;
    if (kept & hex_mode) hex_gotostart();
    if (at_end) end_page();
    growth.cut().tell(dos::clock_ms());
    show_status_row();
}

void showstrm::watch_source(bool on) {
    watches.watch_source(handle, on);
}

void showstrm::take_stream_growth() {
    if (!run.ended()) return;
    if (growth.stream_length() > file_length) grow_to(growth.stream_length());
    run.tail.count(file_length, count_budget);
}

bool showstrm::pull_stream(int64_t step, const std::function<bool()>& enough,
                           viewer::job_meter* meter) {
    if (!stream_paused()) return true;
    viewer::job_meter own("reading", 0, colours.bottom_banner);
    const bool searching = meter != nullptr;
    if (!meter) meter = &own;
    // The meter's words outlive the call: a meter of the caller's keeps
    // showing them while its job goes on.
    static char text[81];
    auto ready = [&] {
        take_stream_growth();
        if (!growth.streaming() || enough()) return true;
        // The next step once what came has been counted, so that the copy
        // goes no further ahead than the command needs.
        if (growth.stream_length() >= growth.ahead().pull_end() && index_done())
            growth.ahead().pull_to(growth.stream_length() + step);
        watch_source(true);
        return false;
    };
    auto done = [&] {
        char amount[11];
        amount_text(growth.stream_length(), amount);
        std::snprintf(text, sizeof text, " %s the piped data: %s so far; Esc stops",
                      searching ? "searching" : "reading", amount);
        meter->say(text);
        return growth.stream_length();
    };
    // The meter has the status row: the stream's amount is not drawn over it.
    const bool meter_had_it = job_on_status;
    job_on_status = true;
    const bool got = meter->wait_until(ready, done, false);
    job_on_status = meter_had_it;
    // Paused again at once when past the bound: nobody reads the source.
    growth.ahead().end_pull();
    watch_source(growth.streaming() && growth.allowance([] { return dos::spool_room(); }) > 0);
    take_stream_growth();
    // A command that draws nothing more leaves the status row as it is now.
    if (own.shown()) {
        show_status_row();
    }
    return got;
}
