// The workers of the index pass: each claims the next part, reads and counts
// it, and whoever finishes a part joins every counted part that is next in
// line. A part is claimed only while its ring slot is free, so the memory is
// fixed whatever the file's length.
#include "text/index_pass.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/screen_shown.h"

namespace engine {

namespace {

// How often a running pass wakes the waiting thread to show its progress.
constexpr int64_t progress_ms = 250;
// The largest part: its breaks must fit the 32-bit counts of part_count.
constexpr int64_t most_part_blocks = int64_t{1} << 20;

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

index_pass::~index_pass() {
    stop();
}

int64_t index_pass::bytes_done() const {
    return std::min(length_, entries_done() * block_size);
}

void index_pass::start(int fd, int64_t length, int width, line_table* table,
                       const index_pass_options& how) {
    stop();
    length_ = std::max<int64_t>(length, 0);
    width_ = width;
    table_ = table;
    rule_ = how.rule;
    hook_ = how.hook;
    blocks_ = (length_ + block_size - 1) / block_size;
    // Parts counted before their start is known need the closed form of the
    // join, which holds for widths that are multiples of 8; for any other,
    // one worker counts the parts in order, each from its true column.
    // (The UTF-8 rule's parts need no closed form: see multibyte_part_count.h.)
    counts_from_zero_ = rule_.multibyte() || (width_ >= 8 && width_ % 8 == 0);
    part_blocks_ = std::clamp<int64_t>(how.part_bytes / block_size, 1, most_part_blocks);
    parts_ = (blocks_ + part_blocks_ - 1) / part_blocks_;
    next_part_ = joined_parts_ = 0;
    carry_line_ = 1;
    carry_column_ = 0;
    stopping_ = false;
    held_ = false;
    entries_done_.store(0);
    finished_.store(false);
    read_error_.store(0);
    wake_entry_.store(INT64_MAX);
    last_wake_ms_ = now_ms();
    if (hook_) {
        hook_->joined_.store(0);
        hook_->finished_.store(false);
    }
    table_->set(0, 1, 0);
    if (parts_ == 0) { // an empty file: one line, nothing to read
        table_->set(1, 1, 0);
        finished_.store(true);
        if (hook_) hook_->finished_.store(true);
        return;
    }

    int threads =
        how.threads > 0 ? how.threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, 8);
    if (!counts_from_zero_) threads = 1;
    threads = static_cast<int>(std::min<int64_t>(threads, parts_));
    slots_.resize(static_cast<size_t>(2 * threads));
    for (slot& s : slots_) s.counted = false;

    // The workers read through a descriptor of their own, which stays valid
    // whatever happens to the viewer's.
    fd_ = fd >= 0 && parts_ > 1 ? dos::duplicate_handle(fd) : -1;
    if (fd >= 0 && fd_ < 0) {
        // One part (a small file), or no descriptor to spare: the pass runs
        // here, on the viewer's own descriptor, with positioned reads that
        // leave its position alone.
        fd_ = fd;
        work(false);
        fd_ = -1;
        return;
    }
    if (how.until_shown) {
        held_ = true; // no worker runs yet: no lock needed
        dos::when_screen_shown(&index_pass::screen_shown, this);
        waits_for_show_ = true;
    }
    for (int i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back(&index_pass::work, this, true);
        } catch (const std::system_error&) {
            break; // fewer workers; with none, the pass runs here
        }
    }
    if (workers_.empty()) {
        held_ = false;
        work(false);
    }
}

void index_pass::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    if (waits_for_show_) dos::forget_screen_shown(this);
    waits_for_show_ = false;
    if (fd_ >= 0) dos::close(fd_);
    fd_ = -1;
}

void index_pass::finish() {
    hurry();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return finished_.load() || stopping_ || workers_.empty(); });
    }
    stop(); // the workers have nothing left to claim
}

void index_pass::wake_at(int64_t entry) {
    wake_entry_.store(entry);
}

void index_pass::hurry() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

void index_pass::screen_shown(void* pass) {
    index_pass* p = static_cast<index_pass*>(pass);
    p->waits_for_show_ = false; // the call is made: nothing to take back
    p->hurry();
}

bool index_pass::held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

void index_pass::work(bool own_thread) {
    if (own_thread) {
        dos::background_thread();
        // Until the screen is shown, someone waits for the pass, or a stop.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !held_; });
    }
    // A read and the bytes after it, for a character that crosses its end.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[read_size + styled_reach]);
    for (;;) {
        int64_t part = 0;
        int start_column = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                if (stopping_ || next_part_ >= parts_) return;
                const int64_t hold = hook_ ? hook_->hold_from_.load() : -1;
                const bool held = hold >= 0 && next_part_ >= hold;
                const bool slot_free =
                    next_part_ < joined_parts_ + static_cast<int64_t>(slots_.size());
                if (!held && slot_free) break;
                // A held pass looks again now and then: the hold is released
                // from outside.
                if (held)
                    changed_.wait_for(lock, std::chrono::milliseconds(1));
                else
                    changed_.wait(lock);
            }
            part = next_part_++;
            start_column = rule_.multibyte()   ? known_start(part)
                           : counts_from_zero_ ? 0
                                               : carry_column_;
        }
        slot& s = slots_[static_cast<size_t>(part % static_cast<int64_t>(slots_.size()))];
        const bool counted =
            rule_.styled()      ? count_utf8_part(part, start_column, &s.styled, buffer.get())
            : rule_.multibyte() ? count_utf8_part(part, start_column, &s.utf8, buffer.get())
                                : count_part(part, start_column, &s.count, buffer.get());
        if (!counted) return;
        std::unique_lock<std::mutex> lock(mutex_);
        s.counted = true;
        join_counted();
    }
}

bool index_pass::count_part(int64_t part, int start_column, part_count* count, uint8_t* buffer) {
    const int64_t first_block = part * part_blocks_;
    const int64_t blocks = std::min(part_blocks_, blocks_ - first_block);
    count->begin(blocks, start_column);
    const int64_t end = std::min(length_, (first_block + blocks) * block_size);
    for (int64_t at = first_block * block_size; at < end;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return false;
        }
        const unsigned n = static_cast<unsigned>(std::min<int64_t>(read_size, end - at));
        read_bytes(at, buffer, n);
        count->add_bytes(buffer, n, width_);
        at += n;
    }
    return true;
}

template <class Count>
bool index_pass::count_utf8_part(int64_t part, int start_column, Count* count, uint8_t* buffer) {
    const int64_t first_block = part * part_blocks_;
    const int64_t blocks = std::min(part_blocks_, blocks_ - first_block);
    const int64_t start = first_block * block_size;
    const int64_t end = std::min(length_, (first_block + blocks) * block_size);
    // The bytes at the part's start that end a character (a unit) of the
    // part before.
    int skip = 0;
    if (start > 0) {
        uint8_t around[2 * styled_reach];
        const int64_t reach = static_cast<int64_t>(rule_.reach());
        const int64_t back = std::min<int64_t>(reach, start);
        const unsigned n =
            static_cast<unsigned>(std::min<int64_t>(back + reach, length_ - start + back));
        read_bytes(start - back, around, n);
        const size_t b = static_cast<size_t>(back);
        skip = rule_.carry_at(around + b, b, n - b);
    }
    for (;;) {
        count->begin(blocks, skip, start_column);
        for (int64_t at = start; at < end && count->whole();) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) return false;
            }
            const unsigned n = static_cast<unsigned>(std::min<int64_t>(read_size, end - at));
            const unsigned ahead = static_cast<unsigned>(
                std::min<int64_t>(static_cast<int64_t>(rule_.reach()), length_ - at - n));
            read_bytes(at, buffer, n + ahead);
            count->add_bytes(buffer, n, n + ahead, width_);
            at += n;
        }
        if (count->whole()) return true;
        // Its first LF lies too far in: count it again once the parts before
        // it are joined and its start column is known.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || joined_parts_ >= part; });
        if (stopping_) return false;
        start_column = carry_column_;
    }
}

void index_pass::read_bytes(int64_t at, uint8_t* buffer, unsigned n) {
    unsigned got = 0;
    if (read_error_.load(std::memory_order_relaxed) == 0) {
        const int code = dos::read_at(fd_, at, buffer, n, &got);
        // The first failure is handed to the viewer, which reports it; a
        // failing device is not asked again. A short read without one: the
        // file ends early (it shrank).
        int none = 0;
        if (code != 0) read_error_.compare_exchange_strong(none, code);
    }
    // What did not arrive counts as NUL bytes, as the window shows it.
    if (got < n) std::memset(buffer + got, 0, n - got);
}

// Under mutex_: joins every counted part that is next in line.
void index_pass::join_counted() {
    while (joined_parts_ < parts_) {
        slot& s = slots_[static_cast<size_t>(joined_parts_ % static_cast<int64_t>(slots_.size()))];
        if (!s.counted) break;
        const int64_t first = joined_parts_ * part_blocks_;
        auto set = [&](int64_t b, int64_t line, int column) {
            table_->set(first + b + 1, line, column);
            carry_line_ = line;
            carry_column_ = column;
        };
        if (rule_.styled())
            s.styled.join(carry_line_, carry_column_, width_, set);
        else if (rule_.multibyte())
            s.utf8.join(carry_line_, carry_column_, width_, set);
        else
            s.count.join(carry_line_, carry_column_, width_, set);
        s.counted = false;
        ++joined_parts_;
        entries_done_.store(first + (rule_.styled()      ? s.styled.blocks()
                                     : rule_.multibyte() ? s.utf8.blocks()
                                                         : s.count.blocks()));
        if (hook_) hook_->joined_.store(joined_parts_);
    }
    const bool all = joined_parts_ == parts_;
    if (all && !finished_.load()) {
        table_->set(blocks_ + 1, carry_line_, carry_column_);
        finished_.store(true);
        if (hook_) hook_->finished_.store(true);
    }
    changed_.notify_all();
    const int64_t now = now_ms();
    const bool wanted = entries_done_.load() >= wake_entry_.load();
    if (all || wanted || now - last_wake_ms_ >= progress_ms) {
        last_wake_ms_ = now;
        if (wanted) wake_entry_.store(INT64_MAX);
        dos::wake_input();
    }
}

} // namespace engine
