// The job meter: when a job's progress is due, the status row that shows it,
// and the keys typed while it runs (Esc among them stops it).
#include "viewer/job_meter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/console.h"
#include "platform/screen.h"
#include "platform/input_event.h"
#include "platform/keycodes.h"
#include "widgets/box_image.h"

namespace viewer {

job_meter::job_meter(const char* doing, int64_t total, int attr, std::function<void()> status_back)
    : doing_(doing), total_(total), attr_(attr), status_back_(std::move(status_back)),
      started_ms_(dos::clock_ms()) {}

void job_meter::end() {
    if (!owed_) return;
    owed_ = false;
    if (status_back_) status_back_();
}

// Keys typed while a job runs go with the command, as ever; Esc stops it.
bool job_meter::keys_say_go_on() {
    constexpr dos::input_wait typed{dos::input_wait::no_wait, dos::input_wait::take};
    for (dos::input_event e; (e = dos::next_input(typed)).kind == dos::input_event::key;) {
        if (dos::scan_of(e.code) == dos::S_ESC) {
            stopped_ = true;
            return false;
        }
    }
    return true;
}

int job_meter::row_width() {
    return std::min(dos::screen().cols, dos::screen_width);
}

// The keys typed meanwhile stay queued for the next step, which takes them.
void job_meter::sleep_for(int ms) {
    dos::next_input(dos::input_wait{ms, dos::input_wait::ignore});
}

int job_meter::ms_to_next_show() const {
    if (!doing_) return -1;
    const int64_t now = dos::clock_ms();
    const int64_t due = shown_ ? last_shown_ms_ + show_every_ms : started_ms_ + show_after_ms;
    return static_cast<int>(std::max<int64_t>(due - now, 0));
}

void job_meter::show(int64_t done) {
    if (!doing_ || ms_to_next_show() > 0) return;
    char text[81];
    std::memset(text, ' ', sizeof text);
    const int percent =
        total_ > 0 ? static_cast<int>(std::clamp<int64_t>(done * 100 / total_, 0, 100)) : 0;
    int n = text_ ? std::snprintf(text, sizeof text, "%s", text_)
                  : std::snprintf(text, sizeof text, " %s %d%% of %" PRId64 " bytes; Esc stops",
                                  doing_, percent, total_);
    // A narrow screen's row gives up the reminder of Esc first, then the
    // size, so that the percentage is never cut.
    const int width = row_width();
    constexpr char esc_note[] = "; Esc stops";
    constexpr int esc_len = sizeof esc_note - 1;
    if (n > width && n <= 80 && n >= esc_len &&
        std::memcmp(text + n - esc_len, esc_note, esc_len) == 0)
        n -= esc_len;
    if (n > width && !text_) n = std::snprintf(text, sizeof text, " %s %d%%", doing_, percent);
    if (n > 0 && n < 80) std::memset(text + n, ' ', static_cast<size_t>(80 - n));
    widgets::draw_box(1, 2, width, width, text, attr_); // the status row, in one attribute
    last_shown_ms_ = dos::clock_ms();
    shown_ = true;
    owed_ = true;
}

bool job_meter::step(int64_t done) {
    if (stopped_) return false;
    show(done);
    return keys_say_go_on();
}

bool job_meter::wait_handle(int handle, bool output, int64_t done) {
    if (!step(done)) return false;
    // Within the grace the job waits for its output alone.
    const int64_t spent = dos::clock_ms() - started_ms_;
    const int64_t grace_ms = dos::job_grace_ms();
    if (spent < grace_ms) {
        dos::wait_handle_ready(handle, output,
                               static_cast<int>(std::min<int64_t>(grace_ms - spent, 1000)));
        return step(done);
    }
    int sleep = ms_to_next_show();
    if (handle < 0 && (sleep < 0 || sleep > 100)) sleep = 100;
    {
        const dos::handle_watch watch =
            handle >= 0 ? dos::handle_watch(handle, output) : dos::handle_watch();
        sleep_for(sleep);
    }
    return step(done);
}

bool job_meter::wait_until(const std::function<bool()>& ready, const std::function<int64_t()>& done,
                           bool grace) {
    if (stopped_) return false;
    // A job that ends within the grace is never seen, and takes no key.
    const int64_t grace_ms = grace ? dos::job_grace_ms() : 0;
    while (!ready()) {
        const int64_t spent = dos::clock_ms() - started_ms_;
        if (spent >= grace_ms) break;
        dos::wait_wake(static_cast<int>(std::min<int64_t>(grace_ms - spent, 1000)));
    }
    while (!ready()) {
        if (!step(done ? done() : 0)) {
            end();
            return false;
        }
        if (ready()) break;
        sleep_for(ms_to_next_show());
    }
    end();
    return true;
}

} // namespace viewer
