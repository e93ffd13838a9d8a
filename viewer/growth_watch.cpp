// The growth watch's rules: what a stream's copy brought, when an unwatched
// file is looked at, and how long the wait may sleep while growth waits.
#include "viewer/growth_watch.h"

#include <algorithm>

#include "platform/stream.h"

namespace viewer {

void growth_watch::start_stream(const dos::stream_state& st, int64_t bound) {
    streaming_ = !st.ended;
    data_seen_ = st.data_seen;
    stream_length_ = st.length;
    problem_ = st.error;
    write_failed_ = st.write_failed;
    ahead_ = read_ahead(bound);
}

void growth_watch::stop() {
    streaming_ = data_seen_ = pending_ = too_large_ = following_ = false;
    stream_length_ = 0;
    problem_ = 0;
    write_failed_ = false;
}

bool growth_watch::took(const dos::stream_state& st, int64_t allowed,
                        const std::function<int64_t()>& room) {
    data_seen_ = st.data_seen;
    if (st.length != stream_length_ || st.ended) pending_ = true;
    // The copy may go on: it stopped short of what it was allowed (the
    // source had no more yet), or it is allowed more now.
    const bool more = st.length - stream_length_ < allowed || ahead_.allowance(st.length, room) > 0;
    stream_length_ = st.length;
    if (st.ended) {
        streaming_ = false;
        problem_ = st.error;
        write_failed_ = st.write_failed;
    }
    return !st.ended && more;
}

bool growth_watch::look_due(int64_t now_ms) {
    if (now_ms < next_look_ms_) return false;
    next_look_ms_ = now_ms + look_every_ms;
    return true;
}

int growth_watch::look_left_ms(int64_t now_ms) const {
    return static_cast<int>(std::max<int64_t>(next_look_ms_ - now_ms, 0));
}

int growth_watch::sleep_ms(int sleep, bool was_pending, int64_t now_ms) const {
    if (!pending_) return sleep;
    const int64_t left = last_follow_ms_ + follow_every_ms - now_ms;
    if (left <= 0 && was_pending) return sleep; // told before, and due: no wake-up again
    const int ms = static_cast<int>(std::max<int64_t>(left, 0));
    return sleep < 0 || ms < sleep ? ms : sleep;
}

} // namespace viewer
