// Text search: the three commands (any case, exact, again), the scan from
// search_from on, the not-found boxes, and the redraw that highlights the
// text found.
#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/mouse_driver.h"
#include "platform/critical.h"
#include "text/file_search.h"
#include "viewer/job_meter.h"
#include "viewer/showstrm.h"

namespace {
// A paused stream is pulled on this much at a time while a search goes on
// in what comes.
constexpr int64_t search_pull = 8 * 1024 * 1024;
} // namespace

int showstrm::do_search() {
    view_flags &= ~any_case;
    ascii_search();
    return status;
}

int showstrm::anycase_search() {
    view_flags |= any_case;
    ascii_search();
    return status;
}

int showstrm::repeat_search() {
    view_flags |= repeating;
    // The text found last is no longer on the page shown (bytes top_pos up
    // to pos): begin again from the page.
    if (search_from < place.top_pos || search_from > place.pos) search_from = place.top_pos;
    ascii_search();
    view_flags &= ~repeating;
    return status;
}

void showstrm::ascii_search() {
    ui_flags &= ~name_entry;
    // A search stopped by Esc leaves everything as it was before the command.
    const int64_t search_from_before = search_from;
    const int search_len_before = search_len;
    char search_text_before[sizeof search_text];
    std::memcpy(search_text_before, search_text, sizeof search_text);
    if (!(view_flags & repeating)) {
        search_from = place.top_pos;
        displaybox(viewer::search_box_at, search_box);
        const char* text = user_input(30, 25, 20);
        search_len = static_cast<int>(std::strlen(text));
        std::memcpy(search_text, text, search_len + 1);
    }
    if (search_len == 0) {
        refreshscreen();
        return;
    }
    // search_from is an offset: the first byte looked at is byte number
    // search_from + 1. The search reads with buffers of its own and leaves
    // the window alone; it runs on every core while this thread shows its
    // progress and takes Esc.
    engine::file_search job;
    viewer::job_meter meter("searching", file_length - search_from, botbanner_attr,
                            [this] { show_bbanner(); });
    for (int64_t from = search_from;;) {
        job.start(handle, from, file_length, reinterpret_cast<const uint8_t*>(search_text),
                  static_cast<size_t>(search_len), view_flags & any_case);
        bool go_on = job.done() ||
                     meter.wait_until([&] { return job.done(); }, [&] { return job.bytes_done(); });
        if (go_on && job.result() < 0 && job.read_error() == 0 && stream_paused()) {
            // Not in what has come of a paused stream: it is read on, and
            // the search goes on in what comes, from where a text cut by the
            // old end could begin. The meter keeps the status row meanwhile:
            // the amount that grows is not drawn over it.
            job_on_status = true;
            const int64_t seen = file_length;
            go_on = pull_stream(
                search_pull, [&] { return file_length > seen; }, &meter);
            from = std::max(from, seen - search_len + 1);
            if (go_on && file_length > seen) continue;
        }
        job_on_status = false;
        if (go_on) break;
        job.stop();
        search_from = search_from_before;
        search_len = search_len_before;
        std::memcpy(search_text, search_text_before, sizeof search_text);
        refreshscreen(); // the page as it was, its status row too
        return;
    }
    // A failed read ended the search: its box, then status has its code.
    status = dos::report_device_failure(job.read_error(), dos::io_kind::read, handle);
    const int64_t found = job.result();
    // A text page at the text found needs the line it is on.
    if (found >= 0 && !(view_flags & hex_mode) && !wait_for_byte(found + 1)) {
        refreshscreen(); // the page as it was
        return;
    }
    if (found >= 0) {
        view_flags |= show_found;
        place.pos = place.top_pos = found + 1;
        search_from = found + search_len; // the number of its last byte
    } else {
        displaybox(viewer::fail_box_at, view_flags & any_case ? anycase_fail_box : exact_fail_box);
        wait_key_or_click();
        search_from = 1;
        place.pos = place.top_pos;
    }
    // The page from the found byte: in text mode from the start of its
    // display line (the found position stays in top_pos for the highlight),
    // in hex mode from the byte itself.
    if (file_length > 0 && byte_known(place.pos)) {
        start_at_byte();
        page_around_pos();
    } else {
        refreshscreen();
    }
    view_flags &= ~show_found;
}

// The key that ends the wait stays waiting: the main loop discards it.
void showstrm::wait_key_or_click() const {
    for (;;) {
        if (dos::bioskey(1)) return;
        if ((ui_flags & has_mouse) && left_presses().bx != 0) return;
        dos::wait_input();
    }
}
