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
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/spool.h"
#include "platform/stream.h"
#include "text/line_scan.h"
#include "text/index_pass.h"
#include "viewer/showstrm.h"
#include "text/utf8_rule.h"
#include "viewer/job_meter.h"

namespace {

// What one run of the wait task may take in or count before the wait looks
// at the keys again.
constexpr int64_t intake_budget = 8 * 1024 * 1024;
constexpr int64_t count_budget = 32 * 1024 * 1024;
constexpr unsigned tail_read_size = 256 * 1024; // whole blocks
// A file that cannot be watched is looked at this often.
constexpr int look_every_ms = 1000;
// A file that keeps growing is followed on the screen at most this often.
constexpr int follow_every_ms = 100;

} // namespace

void showstrm::watch_growth() {
    unwatch_growth();
    if (handle < 0) return;
    if (dos::is_stream(handle)) {
        const dos::stream_state st = dos::stream_status(handle);
        streaming = !st.ended;
        stream_data_seen = st.data_seen;
        stream_length = st.length;
        stream_problem = st.error;
        stream_write_failed = st.write_failed;
        ahead = viewer::read_ahead(dos::read_ahead_bound());
        watch_source(streaming);
        return;
    }
    cut.counted(handle, dos::filelength(handle));
    change_fd = dos::watch_file(handle);
    if (change_fd >= 0)
        change_watch = dos::watch_handle(change_fd, false);
    else
        next_look_ms = dos::clock_ms() + look_every_ms;
}

void showstrm::unwatch_growth() {
    if (stream_watch) dos::unwatch_handle(stream_watch);
    if (change_watch) dos::unwatch_handle(change_watch);
    dos::unwatch_file(change_fd);
    stream_watch = change_watch = 0;
    change_fd = -1;
    streaming = stream_data_seen = growth_pending = too_large = following = false;
    stream_length = 0;
    stream_problem = 0;
    stream_write_failed = false;
    tail_error = 0;
}

// The wait task's share: what a stream has brought copied in, a change of
// the file noticed, the new bytes counted. Nothing on the page changes here.
int showstrm::intake() {
    const bool was_pending = growth_pending;
    int sleep = cut.notice_left_ms(dos::clock_ms());
    if (streaming) {
        // Past its bound the copy takes nothing more until it is pulled; the
        // disk's room is asked only while the copy goes on by itself.
        auto room = [] { return dos::spool_room(); };
        const int64_t allowed = ahead.allowance(stream_length, room);
        const dos::stream_state st = dos::stream_pump(handle, std::min(allowed, intake_budget));
        stream_data_seen = st.data_seen;
        if (st.length != stream_length || st.ended) growth_pending = true;
        // Paused, nobody reads the source: its writer waits on the full pipe.
        const bool more =
            st.length - stream_length < allowed || ahead.allowance(st.length, room) > 0;
        watch_source(!st.ended && more);
        stream_length = st.length;
        if (st.ended) {
            streaming = false;
            stream_problem = st.error;
            stream_write_failed = st.write_failed;
        }
    } else if (change_fd >= 0) {
        if (dos::file_changed(change_fd)) growth_pending = true;
    } else if (handle >= 0 && (view_flags & indexed) && !dos::is_stream(handle)) {
        const int64_t now = dos::clock_ms();
        if (now >= next_look_ms) {
            next_look_ms = now + look_every_ms;
            if (dos::filelength(handle) != file_length) growth_pending = true;
        }
        const int look = static_cast<int>(std::max<int64_t>(next_look_ms - now, 0));
        if (sleep < 0 || look < sleep) sleep = look;
    }
    if (index_started && pass->done() && !count_tail(count_budget)) sleep = 0;
    // Growth waits for the main loop; the throttle's time is the wait's. A
    // growth just noticed ends the wait (the main loop shows it); one told
    // before waits, asleep, for the main loop's turn: a pop-up or a
    // command's job waiting meanwhile must not wake over and over for it.
    if (growth_pending) {
        const int64_t left = last_follow_ms + follow_every_ms - dos::clock_ms();
        if (left > 0 || !was_pending) {
            const int ms = static_cast<int>(std::max<int64_t>(left, 0));
            if (sleep < 0 || ms < sleep) sleep = ms;
        }
    }
    return sleep;
}

// Bytes [at, at + n) of the file into tail_buffer. What cannot be read counts
// as NULs, as the window shows it; the first failure is kept for the user.
void showstrm::read_tail(int64_t at, unsigned n) {
    unsigned got = 0;
    const int rc = dos::read_at(handle, at, tail_buffer.get(), n, &got);
    if (got == n) return;
    std::memset(tail_buffer.get() + got, 0, n - got);
    if (rc != 0 && tail_error == 0) tail_error = rc;
}

// The tail is counted to the file's end: the entry after the last repeats it.
bool showstrm::tail_counted() {
    line_index.set(block_count + 1, line_index.line(block_count), line_index.column(block_count));
    indexed_length = file_length;
    return true;
}

// Counts bytes tail_block * block_size .. file_length into the index, at
// most about `budget` of them. Entries of whole blocks are final; the last
// block's entry, and the one after it, hold the end of the file until it
// grows again.
bool showstrm::count_tail(int64_t budget) {
    if (indexed_length >= file_length) return true;
    if (!tail_buffer) tail_buffer.reset(new uint8_t[tail_read_size + 3]);
    if (rule.utf8()) return count_tail_utf8(budget);
    int64_t at = tail_block * block_size;
    int64_t lines = line_index.line(tail_block);
    int col = line_index.column(tail_block);
    while (at < file_length && budget > 0) {
        const unsigned want =
            static_cast<unsigned>(std::min<int64_t>(tail_read_size, file_length - at));
        read_tail(at, want);
        for (unsigned k = 0; k < want; k += block_size) {
            const unsigned n = std::min<unsigned>(block_size, want - k);
            lines += engine::count_breaks(tail_buffer.get() + k, n, geo.wrap, &col);
            if (n == static_cast<unsigned>(block_size)) {
                line_index.set(++tail_block, lines, col);
            } else {
                line_index.set(tail_block + 1, lines, col);
                line_index.set(tail_block + 2, lines, col);
            }
        }
        at += want;
        budget -= want;
    }
    return at >= file_length && tail_counted();
}

// The same by the UTF-8 text mode's rule. A character belongs to the block
// of its first byte, so a block's entry is final only once the 3 bytes after
// the block are in the file: the entries after the last final one are
// counted again as the file grows, from that block's carry.
bool showstrm::count_tail_utf8(int64_t budget) {
    int64_t at = tail_block * block_size;
    int64_t lines = line_index.line(tail_block);
    engine::utf8_state s{line_index.column(tail_block), 0};
    if (at > 0) {
        uint8_t around[7] = {};
        const unsigned n = static_cast<unsigned>(std::min<int64_t>(7, file_length - at + 3));
        unsigned got = 0;
        dos::read_at(handle, at - 3, around, n, &got);
        s.carry = engine::utf8_carry_at(around + 3, 3, n - 3);
    }
    int64_t entry = tail_block;
    bool final_so_far = true;
    while (at < file_length && budget > 0) {
        const unsigned want =
            static_cast<unsigned>(std::min<int64_t>(tail_read_size, file_length - at));
        const unsigned ahead = static_cast<unsigned>(std::min<int64_t>(3, file_length - at - want));
        read_tail(at, want + ahead);
        for (unsigned k = 0; k < want; k += block_size) {
            const unsigned n = std::min<unsigned>(block_size, want - k);
            lines +=
                engine::count_breaks_utf8(tail_buffer.get() + k, n, want + ahead - k, geo.wrap, &s);
            line_index.set(++entry, lines, s.column);
            const bool final =
                n == static_cast<unsigned>(block_size) && at + k + n + 3 <= file_length;
            final_so_far = final_so_far && final;
            if (final_so_far) tail_block = entry;
        }
        at += want;
        budget -= want;
    }
    return at >= file_length && tail_counted();
}

void showstrm::grow_to(int64_t new_length) {
    const int64_t blocks = new_length / block_size + (new_length % block_size != 0);
    // No room: the file stays as it was seen, and the status row says why.
    too_large = !line_index.grow(blocks + 2);
    if (too_large) return;
    // By the UTF-8 rule, the blocks that end within 3 bytes of the old end
    // were counted without the bytes after them.
    if (indexed_length >= file_length)
        tail_block =
            (rule.utf8() ? std::max<int64_t>(indexed_length - 3, 0) : indexed_length) / block_size;
    file_length = new_length;
    tail_size = file_length % block_size;
    block_count = blocks;
    std::snprintf(length_text, sizeof length_text, "%" PRId64, file_length);
    // A window that held the end holds more now.
    if (window.at_eof() && window.block() >= 1) load_window_at(window.block());
    if (!streaming) cut.counted(handle, file_length);
}

void showstrm::follow_growth() {
    if (tail_error != 0) {
        const int err = tail_error;
        tail_error = 0;
        dos::device_failure(err, dos::io_kind::read, handle);
    }
    if (growth_pending && dos::clock_ms() >= last_follow_ms + follow_every_ms) {
        // A file cut short is not waited for: its pass counts what is gone.
        if (!dos::is_stream(handle) && handle >= 0 && cut.cut(handle, dos::filelength(handle)))
            start_again();
        else if (index_started && pass->done())
            show_growth();
    }
    if (stream_problem != 0 && !streaming && !growth_pending) tell_stream_problem();
}

void showstrm::show_growth() {
    const int64_t now_length = dos::is_stream(handle) ? stream_length : dos::filelength(handle);
    const bool end_shown = place.pos > file_length;
    growth_pending = false;
    last_follow_ms = dos::clock_ms();
    // The notice of a cut goes with the next growth; a mere change (a writer
    // closing the file) keeps it through the pages drawn here.
    const bool grew = now_length > file_length;
    const int notice_left = grew ? -1 : cut.notice_left_ms(last_follow_ms);
    if (grew) grow_to(now_length);
    if (!count_tail(count_budget)) growth_pending = true; // the rest on the next round
    mouse_pointer(false);
    if (following && index_done()) {
        keep_following = true;
        refreshscreen();
        end_page();
        keep_following = false;
    } else if (end_shown) {
        keep_following = following;
        refreshscreen(); // the page fills in below its old end
        keep_following = false;
    } else {
        show_bbanner();
    }
    if (notice_left > 0 && !cut.notice(last_follow_ms)) {
        cut.tell(last_follow_ms, notice_left);
        show_bbanner();
    }
    mouse_pointer(true);
}

// What came before the failure stays viewable; the box says why the rest
// is missing.
void showstrm::tell_stream_problem() {
    const int code = stream_problem;
    stream_problem = 0;
    char reason[80];
    if (!stream_write_failed)
        std::snprintf(reason, sizeof reason, "Reading it failed.");
    else if (code == dos::e_disk_full)
        std::snprintf(reason, sizeof reason, "The disk of %s is full.", dos::temp_folder());
    else
        std::snprintf(reason, sizeof reason, "%s cannot be written.", dos::temp_folder());
    message_box("Not all of the data could be kept.", reason);
    refreshscreen();
}

// As if just opened: its new length, its index counted from its first byte,
// the page at its start or, after End, at its end; what was marked or found
// is gone with the bytes. The view (text or hex, the search's case) stays.
void showstrm::start_again() {
    const bool at_end = following;
    const unsigned kept = view_flags & (hex_mode | any_case | insert_mode);
    take_file(path, handle);
    last_follow_ms = dos::clock_ms();
    gotostart(); // the text page starts the index, as the first page of a file does
    view_flags |= kept;
    if (kept & hex_mode) hex_gotostart();
    if (at_end) end_page();
    cut.tell(dos::clock_ms());
    mouse_pointer(false);
    show_bbanner();
    mouse_pointer(true);
}

void showstrm::watch_source(bool on) {
    if (on && !stream_watch) stream_watch = dos::watch_handle(dos::stream_source(handle), false);
    if (!on && stream_watch) {
        dos::unwatch_handle(stream_watch);
        stream_watch = 0;
    }
}

void showstrm::take_stream_growth() {
    if (!index_started || !pass->done()) return;
    if (stream_length > file_length) grow_to(stream_length);
    count_tail(count_budget);
}

bool showstrm::pull_stream(int64_t step, const std::function<bool()>& enough,
                           viewer::job_meter* meter) {
    if (!stream_paused()) return true;
    viewer::job_meter own("reading", 0, botbanner_attr);
    const bool searching = meter != nullptr;
    if (!meter) meter = &own;
    // The meter's words outlive the call: a meter of the caller's keeps
    // showing them while its job goes on.
    static char text[81];
    auto ready = [&] {
        take_stream_growth();
        if (!streaming || enough()) return true;
        // The next step once what came has been counted, so that the copy
        // goes no further ahead than the command needs.
        if (stream_length >= ahead.pull_end() && index_done()) ahead.pull_to(stream_length + step);
        watch_source(true);
        return false;
    };
    auto done = [&] {
        char amount[11];
        amount_text(stream_length, amount);
        std::snprintf(text, sizeof text, " %s the piped data: %s so far; Esc stops",
                      searching ? "searching" : "reading", amount);
        meter->say(text);
        return stream_length;
    };
    // The meter has the status row: the stream's amount is not drawn over it.
    const bool meter_had_it = job_on_status;
    job_on_status = true;
    const bool got = meter->wait_until(ready, done, false);
    job_on_status = meter_had_it;
    // Paused again at once when past the bound: nobody reads the source.
    ahead.end_pull();
    watch_source(streaming && ahead.allowance(stream_length, [] { return dos::spool_room(); }) > 0);
    take_stream_growth();
    // A command that draws nothing more leaves the status row as it is now.
    if (own.shown()) {
        mouse_pointer(false);
        show_bbanner();
        mouse_pointer(true);
    }
    return got;
}
