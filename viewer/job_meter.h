// The meter of one long job (a search, a block copy, a printout, a wait for
// the index): its progress on the status row once it has run a while, and
// Esc to stop it, whichever thread does the work. Every long job of the
// viewer goes through one, so every one of them answers Esc the same way.
#pragma once

#include <cstdint>
#include <functional>

namespace viewer {

class job_meter {
  public:
    // `doing` names the job on the status row ("searching"; nullptr: the job
    // shows no progress of its own); `total` is the bytes it goes through;
    // `attr` is the status row's colour; `status_back` draws the status row
    // again, in place of the progress, when the job ends.
    job_meter(const char* doing, int64_t total, int attr,
              std::function<void()> status_back = nullptr);
    // The job has ended, if end() has not said so yet.
    ~job_meter() { end(); }
    job_meter(const job_meter&) = delete;
    job_meter& operator=(const job_meter&) = delete;

    // The job has ended: when its progress is on the status row, the status
    // row shows the status again (nothing else the job leaves, a box that
    // says what it found, stands over its progress). wait_until ends the job
    // as it returns, and the meter's end ends it; a meter used again shows
    // its progress again and is ended again.
    void end();

    // Between pieces of work done on this thread: shows `done` when due and
    // takes the keys typed meanwhile. False once Esc was typed: stop.
    bool step(int64_t done);
    // Sleeps in the program's wait until `handle` can take more output
    // (output) or has input (!output), a key comes, or the time the progress
    // needs is up (a handle of -1: a tenth of a second at most). Within the
    // grace, the handle alone is waited for. False once Esc was typed.
    bool wait_handle(int handle, bool output, int64_t done);
    // Work done by other threads, which wake the program (dos::wake_input) as
    // they go and at their end: sleeps until ready() holds, showing done()
    // meanwhile. The job first runs the platform's grace unseen (none with
    // grace false, for a wait whose progress is shown elsewhere). False once
    // Esc was typed: the caller stops the job.
    bool wait_until(const std::function<bool()>& ready, const std::function<int64_t()>& done,
                    bool grace = true);

    // The status row says `text` (whole, up to 80 characters) in place of
    // the progress from now on.
    void say(const char* text) { text_ = text; }

    // The progress has been shown on the status row.
    bool shown() const { return shown_; }
    bool stopped() const { return stopped_; }

    // The job shows its progress once it has run this long, then this often.
    static constexpr int show_after_ms = 500;
    static constexpr int show_every_ms = 250;
    // The columns of the status row the meter shows on: the screen's, at
    // most 80.
    static int row_width();

  private:
    bool keys_say_go_on();
    void show(int64_t done);
    int ms_to_next_show() const;
    static void sleep_for(int ms);

    const char* doing_;
    const char* text_ = nullptr;
    int64_t total_;
    int attr_;
    std::function<void()> status_back_;
    bool owed_ = false; // the progress is on the status row, not yet given back
    int64_t started_ms_;
    int64_t last_shown_ms_ = 0;
    bool shown_ = false;
    bool stopped_ = false;
};

} // namespace viewer
