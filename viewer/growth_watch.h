// The growth watch: whether the viewed file grows, and when the page follows.
// A stream (a pipe, a FIFO) copied in as its data comes, as far as its
// read-ahead lets it; a file appended to or cut short, seen by its change
// watch or, where it has none, by a look at its length now and then; a new
// length waiting for the main loop; End's page that keeps to the end.
#pragma once

#include <cstdint>
#include <functional>

#include "viewer/file_cut.h"
#include "viewer/file_reader.h"
#include "viewer/read_ahead.h"

namespace dos {
struct stream_state;
}

namespace viewer {

class growth_watch {
  public:
    // A file that cannot be watched is looked at this often; a file that
    // keeps growing is followed on the screen at most this often; one run of
    // the wait task copies at most intake_budget bytes of a stream.
    static constexpr int look_every_ms = 1000;
    static constexpr int follow_every_ms = 100;
    static constexpr int64_t intake_budget = 8 * 1024 * 1024;

    // Taking a file on, after stop(). A stream: its copy as it stands, read
    // ahead by itself up to `bound` bytes. Another file: `length` bytes of
    // it are counted (their ends kept to tell a cut); look_from: it has no
    // change watch, and its length is looked at from now_ms on.
    void start_stream(const dos::stream_state& st, int64_t bound);
    void start_file(const file_reader& file, int64_t length) { cut_.counted(file, length); }
    void look_from(int64_t now_ms) { next_look_ms_ = now_ms + look_every_ms; }
    // Nothing grows: no stream, no new length waiting, no problem to tell,
    // not following.
    void stop();

    // The wait task's share. allowance: how many more bytes a stream's copy
    // may take now (read_ahead::allowance). took: the stream's copy, which had been
    // allowed `allowed` more bytes, now stands at `st`; true while the copy
    // may take more by itself, when its source is to be watched (paused,
    // nobody reads it: its writer waits on the full pipe). room: the disk's
    // room, asked only while the copy goes on by itself.
    int64_t allowance(const std::function<int64_t()>& room) {
        return ahead_.allowance(stream_length_, room);
    }
    bool took(const dos::stream_state& st, int64_t allowed, const std::function<int64_t()>& room);
    // The file may have a new length (its change watch fired, a look found
    // another length, or the count has more to do): the main loop's turn.
    void note_growth() { pending_ = true; }
    // An unwatched file: a look at its length is due now (the next one is
    // due look_every_ms on); how long until the next.
    bool look_due(int64_t now_ms);
    int look_left_ms(int64_t now_ms) const;
    // How long the wait may sleep, given `sleep` (-1: no limit) for the
    // rest. A growth just noticed (`was_pending` false) ends the wait; one
    // noticed before waits, asleep, until the follow's time comes, so that a
    // pop-up or a job waiting meanwhile does not wake over and over for it.
    int sleep_ms(int sleep, bool was_pending, int64_t now_ms) const;

    // The main loop's turn: a new length waits, and the page may follow.
    bool pending() const { return pending_; }
    bool due(int64_t now_ms) const {
        return pending_ && now_ms >= last_follow_ms_ + follow_every_ms;
    }
    // The page follows now (or the file was taken afresh).
    void followed(int64_t now_ms) {
        pending_ = false;
        last_follow_ms_ = now_ms;
    }
    int64_t last_follow_ms() const { return last_follow_ms_; }

    // A stream whose source has not ended; a writer has come; the bytes
    // copied so far; the copy waits for the reader.
    bool streaming() const { return streaming_; }
    bool data_seen() const { return data_seen_; }
    int64_t stream_length() const { return stream_length_; }
    bool paused() const { return streaming_ && ahead_.paused(); }
    // The failure that ended a stream's copy (a DOS code), to tell once the
    // stream's end has been followed; whether it was the temporary file's
    // write.
    bool problem_due() const { return problem_ != 0 && !streaming_ && !pending_; }
    int problem() const { return problem_; }
    bool write_failed() const { return write_failed_; }
    void problem_told() { problem_ = 0; }

    // The file grew past what the index can hold: it stays as it was seen.
    bool too_large() const { return too_large_; }
    void set_too_large(bool on) { too_large_ = on; }

    // End was the last move: the page keeps to the end while the file
    // grows. A page drawn keeps it only when drawn inside keep_to_end(true).
    bool following() const { return following_; }
    void follow() { following_ = true; }
    void keep_to_end(bool on) { keep_following_ = on; }
    void page_drawn() { following_ = keep_following_; }

    file_cut& cut() { return cut_; }
    const file_cut& cut() const { return cut_; }
    read_ahead& ahead() { return ahead_; }

  private:
    bool streaming_ = false;
    bool data_seen_ = false;
    int64_t stream_length_ = 0;
    int problem_ = 0;
    bool write_failed_ = false;
    int64_t next_look_ms_ = 0;
    bool pending_ = false;
    bool too_large_ = false;
    bool following_ = false;
    bool keep_following_ = false; // set around the draws that keep it
    int64_t last_follow_ms_ = 0;
    file_cut cut_;
    read_ahead ahead_;
};

} // namespace viewer
