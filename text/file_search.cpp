// The workers of a file search: each claims the next part in file order and
// streams it through find_text, carrying the last len - 1 bytes of each read
// into the next. A part that finds the text, or whose data ends, decides the
// search unless an earlier part decides it first; parts after the deciding
// one are abandoned, parts before it always run to their end.
#include "text/file_search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/files.h"
#include "text/buffer_search.h"
#include "text/styled_rule.h"

namespace engine {

namespace {

// How often a running search wakes the waiting thread to show its progress.
constexpr int64_t progress_ms = 150;

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

file_search::~file_search() {
    stop();
}

void file_search::start(int handle, int64_t from, int64_t end, const uint8_t* text, size_t len,
                        bool any_case, const file_search_options& how) {
    stop();
    handle_ = handle;
    from_ = std::max<int64_t>(from, 0);
    end_ = std::max(end, from_);
    text_.assign(text, text + len);
    any_case_ = any_case;
    styled_ = how.styled;
    read_bytes_ = std::max(how.read_bytes, 1u);
    part_bytes_ = std::max<int64_t>(how.part_bytes, 1);
    hook_ = how.hook;
    if (hook_) hook_->deciding_.store(-1);
    next_part_ = 0;
    first_ = outcome{};
    stopping_.store(false);
    decided_part_.store(INT64_MAX);
    bytes_done_.store(0);
    last_wake_ms_.store(now_ms());
    finished_.store(false);
    stopped_ = false;
    result_ = -1;
    result_length_ = 0;
    read_error_ = 0;
    read_error_at_ = -1;

    const bool searchable =
        handle >= 0 && len > 0 && from >= 0 && end - from >= static_cast<int64_t>(len);
    if (!searchable) {
        parts_ = 0;
        finished_.store(true, std::memory_order_release);
        return;
    }
    starts_end_ = end - static_cast<int64_t>(len) + 1;
    parts_from_ = from + std::clamp<int64_t>(how.first_bytes, 0, starts_end_ - from);
    if (parts_from_ > from) {
        first_buffer_.resize(len - 1 + read_bytes_);
        outcome o;
        if (search_starts(-1, from, parts_from_, first_buffer_.data(), &o)) {
            std::lock_guard<std::mutex> lock(mutex_);
            first_ = o;
            end_job();
            return;
        }
    }
    const int64_t starts = starts_end_ - parts_from_;
    parts_ = starts / part_bytes_ + (starts % part_bytes_ != 0);
    if (parts_ == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        end_job(); // searched through: nothing found
        return;
    }

    int threads =
        how.threads > 0 ? how.threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = static_cast<int>(std::min<int64_t>(std::clamp(threads, 1, 8), parts_));
    running_ = threads;
    for (int i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back(&file_search::work, this, true);
        } catch (const std::system_error&) {
            // Fewer workers. Those started may all be out already: then
            // the job ends here.
            std::lock_guard<std::mutex> lock(mutex_);
            running_ -= threads - i;
            if (i > 0 && running_ == 0) end_job();
            break;
        }
    }
    if (workers_.empty()) {
        // No thread to be had: the search runs here, to its end.
        running_ = 1;
        work(false);
    }
}

void file_search::stop() {
    stopping_.store(true);
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    if (!finished_.load()) {
        // Never started: nothing is running.
        stopped_ = true;
        result_ = -1;
        finished_.store(true, std::memory_order_release);
    }
}

void file_search::finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [&] { return finished_.load(); });
    }
    for (std::thread& t : workers_) t.join(); // on their way out
    workers_.clear();
}

bool file_search::abandoned(int64_t part) const {
    return stopping_.load(std::memory_order_relaxed) ||
           part > decided_part_.load(std::memory_order_relaxed);
}

void file_search::work(bool own_thread) {
    if (own_thread) {
        dos::background_thread();
    }
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[text_.size() - 1 + read_bytes_]);
    for (;;) {
        int64_t part;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_.load() || next_part_ >= parts_ || next_part_ > first_.part) break;
            part = next_part_++;
        }
        // A held part waits for the test's release, looking now and then.
        while (hook_ && hook_->held_.load() == part && !stopping_.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        outcome o;
        if (search_part(part, buffer.get(), &o)) {
            std::lock_guard<std::mutex> lock(mutex_);
            settle(o);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (--running_ == 0) {
        end_job();
        if (own_thread) dos::wake_input();
    }
}

bool file_search::search_part(int64_t part, uint8_t* buffer, outcome* out) {
    const int64_t first_start = parts_from_ + part * part_bytes_;
    return search_starts(part, first_start, std::min(first_start + part_bytes_, starts_end_),
                         buffer, out);
}

bool file_search::search_starts(int64_t part, int64_t first_start, int64_t starts_end,
                                uint8_t* buffer, outcome* out) {
    if (styled_) return search_styled(part, first_start, starts_end, out);
    const int64_t len = static_cast<int64_t>(text_.size());
    const int64_t bytes_end = starts_end + len - 1; // the last start's occurrence ends here
    int64_t base = first_start;                     // file offset of buffer[0]
    size_t kept = 0;                                // bytes carried over from the last read
    for (;;) {
        if (abandoned(part)) return false;
        const int64_t at = base + static_cast<int64_t>(kept);
        if (at >= bytes_end) return false; // searched through: nothing here
        const unsigned want = static_cast<unsigned>(std::min<int64_t>(read_bytes_, bytes_end - at));
        unsigned got = 0;
        const int rc = dos::read_at(handle_, at, buffer + kept, want, &got);
        got = std::min(got, want);
        progress(got);
        const size_t have = kept + got;
        // Every occurrence within these bytes begins in this part: they end
        // where the part's last start's occurrence would.
        const int64_t found = find_text(buffer, have, text_.data(), text_.size(), any_case_);
        if (found >= 0) {
            *out = outcome{part, true, base + found, 0};
            return true;
        }
        if (rc != 0 || got < want) {
            *out = outcome{part, false, at + got, rc};
            return true;
        }
        // The last len - 1 bytes may begin an occurrence that the next read
        // completes; anything earlier has been ruled out.
        kept = std::min(have, static_cast<size_t>(len - 1));
        std::memmove(buffer, buffer + have - kept, kept);
        base += static_cast<int64_t>(have - kept);
    }
}

bool file_search::search_styled(int64_t part, int64_t first_start, int64_t starts_end,
                                outcome* out) {
    const size_t len = text_.size();
    // The file bytes an occurrence that begins at the last start may span
    // (a colour sequence and an overstrike around each character), and the
    // bytes before the first start that tell where its first unit begins.
    const int64_t spread = static_cast<int64_t>(len * (sgr_most + 16) + styled_reach);
    const int64_t bytes_end = std::min(end_, starts_end + spread);
    const size_t reach = styled_reach;
    const size_t back =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(reach), first_start));
    std::vector<uint8_t> buf;
    std::vector<uint8_t> shown;
    std::vector<int64_t> where; // the first byte of the unit of each shown byte
    int64_t base = first_start - static_cast<int64_t>(back); // the file offset of buf[0]
    size_t have = 0, unit = 0;                               // bytes held; the next unit to take
    bool first = true;
    for (;;) {
        if (abandoned(part)) return false;
        const int64_t at = base + static_cast<int64_t>(have);
        const unsigned want = static_cast<unsigned>(std::min<int64_t>(
            read_bytes_ + (first ? back : 0), std::max<int64_t>(bytes_end - at, 0)));
        if (buf.size() < have + want) buf.resize(have + want);
        unsigned got = 0;
        const int rc = want ? dos::read_at(handle_, at, buf.data() + have, want, &got) : 0;
        got = std::min(got, want);
        progress(got);
        have += got;
        const bool short_read = rc != 0 || got < want;
        const bool ended = short_read || at + got >= bytes_end;
        if (first) {
            if (have < back) return false;
            unit =
                back + static_cast<size_t>(styled_carry_at(buf.data() + back, back, have - back));
            first = false;
        }
        // The units that begin before `limit` are read whole.
        const size_t limit = ended ? have : have > reach ? have - reach : 0;
        shown.clear();
        where.clear();
        size_t i = unit;
        while (i < limit) {
            const styled_unit u = styled_unit_at(buf.data() + i, have - i);
            if (!u.sgr) {
                const uint8_t* c = buf.data() + i + u.shown_at;
                shown.insert(shown.end(), c, c + u.ch.bytes);
                where.insert(where.end(), static_cast<size_t>(u.ch.bytes),
                             base + static_cast<int64_t>(i));
            }
            i += static_cast<size_t>(u.bytes);
        }
        const int64_t f = find_text(shown.data(), shown.size(), text_.data(), len, any_case_);
        if (f >= 0) {
            const int64_t start = where[static_cast<size_t>(f)];
            if (start >= starts_end) return false; // the next part's
            // Its span: to the end of its last byte's unit.
            const size_t last = static_cast<size_t>(where[static_cast<size_t>(f) + len - 1] - base);
            const int64_t end = base + static_cast<int64_t>(last) +
                                styled_unit_at(buf.data() + last, have - last).bytes;
            *out = outcome{part, true, start, 0, end - start};
            return true;
        }
        if (short_read) {
            *out = outcome{part, false, at + got, rc};
            return true;
        }
        if (ended) return false;
        // Keep what may begin an occurrence the next read completes: the
        // units of the last len - 1 bytes shown, and those not yet taken.
        size_t keep = i;
        if (len > 1 && shown.size() >= len - 1)
            keep = static_cast<size_t>(where[shown.size() - (len - 1)] - base);
        else if (len > 1)
            keep = unit;
        if (base + static_cast<int64_t>(keep) >= starts_end) return false; // none begins here
        std::memmove(buf.data(), buf.data() + keep, have - keep);
        base += static_cast<int64_t>(keep);
        have -= keep;
        unit = 0; // keep is where a unit begins
    }
}

// Under mutex_: the earliest deciding part wins.
void file_search::settle(const outcome& o) {
    if (o.part >= first_.part) return;
    first_ = o;
    decided_part_.store(o.part, std::memory_order_relaxed);
    if (hook_) hook_->deciding_.store(o.part);
}

void file_search::progress(int64_t bytes) {
    bytes_done_.fetch_add(bytes, std::memory_order_relaxed);
    const int64_t now = now_ms();
    int64_t last = last_wake_ms_.load(std::memory_order_relaxed);
    if (now - last >= progress_ms &&
        last_wake_ms_.compare_exchange_strong(last, now, std::memory_order_relaxed))
        dos::wake_input();
}

// Under mutex_, by the last worker out: every part before the deciding one
// has been searched through (parts are claimed in order and only later ones
// are abandoned), so the deciding part's outcome is the search's.
void file_search::end_job() {
    if (stopping_.load()) {
        stopped_ = true;
    } else if (first_.hit) {
        result_ = first_.at;
        result_length_ = styled_ ? first_.span : static_cast<int64_t>(text_.size());
    } else if (first_.part != INT64_MAX) {
        read_error_ = first_.code;
        read_error_at_ = first_.at;
    }
    finished_.store(true, std::memory_order_release);
    ended_.notify_all();
}

int64_t find_in_file(int handle, int64_t from, int64_t end, const uint8_t* text, size_t len,
                     bool any_case, int* read_error, const file_search_options& how) {
    file_search job;
    job.start(handle, from, end, text, len, any_case, how);
    job.finish();
    const int code = dos::report_device_failure(job.read_error(), dos::io_kind::read, handle);
    if (read_error) *read_error = code;
    return job.result();
}

} // namespace engine
