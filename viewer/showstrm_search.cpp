// Text search: the three commands (any case, exact, again), each a request
// to one search, the scan from where the last one ended, the not-found
// boxes, and the redraw that highlights the text found.
#include <algorithm>

#include "platform/console.h"
#include "platform/input_event.h"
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
    ascii_search({nullptr, false, false});
    return status;
}

int showstrm::anycase_search() {
    ascii_search({nullptr, true, false});
    return status;
}

int showstrm::repeat_search() {
    // The text found last is no longer on the page shown (bytes top_pos up
    // to pos): begin again from the page.
    if (search.from() < place.top_pos || search.from() > place.pos) search.set_from(place.top_pos);
    ascii_search({search.text(), search.any_case(), true});
    return status;
}

// A new request without a text asks for it in the search box.
void showstrm::ascii_search(const viewer::search_request& request) {
    // A search stopped by Esc leaves everything as it was before the command
    // but the case asked for.
    const viewer::search_state before = search;
    search.set_any_case(request.any_case);
    if (!request.again) {
        const char* text = request.text;
        if (!text) {
            displaybox(viewer::boxes::images().search_entry());
            text = user_input(30, 25, 20);
        }
        search.start(text, place.top_pos);
    }
    const int search_len = search.length();
    const bool any_case = search.any_case();
    if (search_len == 0) {
        refreshscreen();
        return;
    }
    // search_from is an offset: the first byte looked at is byte number
    // search_from + 1. The search reads with buffers of its own and leaves
    // the window alone; it runs on every core while this thread shows its
    // progress and takes Esc.
    engine::file_search job;
    viewer::job_meter meter("searching", file_length - search.from(), colours.bottom_banner,
                            [this] { show_bbanner(); });
    for (int64_t from = search.from();;) {
        job.start(handle, from, file_length, reinterpret_cast<const uint8_t*>(search.text()),
                  static_cast<size_t>(search_len), any_case);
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
        search = before;
        search.set_any_case(any_case);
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
        search.show_find(search_len);
        place.pos = place.top_pos = found + 1;
        search.set_from(found + search_len); // the number of its last byte
    } else {
        displaybox(viewer::boxes::images().not_found(any_case));
        wait_key_or_click();
        search.set_from(1);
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
    search.hide_find();
}

// The key that ends the wait stays waiting: the main loop discards it.
void showstrm::wait_key_or_click() const {
    const dos::input_wait sleep{-1, dos::input_wait::leave,
                                (ui_flags & has_mouse) ? dos::input_wait::keys_first
                                                       : dos::input_wait::no_clicks};
    dos::input_event in;
    while (in.kind != dos::input_event::key && in.kind != dos::input_event::click)
        in = dos::next_input(sleep);
}
