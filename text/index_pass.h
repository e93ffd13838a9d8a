// The index pass: worker threads count the file's parts side by side and
// join them, in order, into the line index while the viewer answers keys.
// Only the thread that started the pass calls these members; the workers
// touch no console or DOS service, only dos::wake_input().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "text/index_pass_hook.h"
#include "text/display_rule.h"
#include "text/line_table.h"
#include "text/part_count.h"
#include "text/multibyte_part_count.h"

namespace engine {

// How a pass splits its work, and by which rule it counts.
struct index_pass_options {
    int threads = 0;                      // 0: one per processor
    int64_t part_bytes = 4 * 1024 * 1024; // a whole number of blocks
    display_rule rule;                    // the rule the lines are counted by
    index_pass_hook* hook = nullptr;      // tests: holds parts back, sees the progress
    // A pass started in the background as a page is sent leaves the
    // terminal the processors while it takes the page: no worker reads
    // before the screen is next shown (dos::when_screen_shown; every wait
    // for input shows it), a caller waits for the pass (hurry, finish), or
    // a stop. A pass that runs on the caller's thread never holds.
    bool until_shown = false;
};

class index_pass {
  public:
    static constexpr int block_size = 2048;
    static constexpr int read_size = 256 * 1024; // one read of a worker

    index_pass() = default;
    ~index_pass();
    index_pass(const index_pass&) = delete;
    index_pass& operator=(const index_pass&) = delete;

    // Counts the `length` bytes of the file open on `fd` into `table` (room
    // for every block, entry 0 set to line 1, column 0): entry b is the line
    // and column at the end of block b, and the entry after the last repeats
    // it. By the UTF-8 rule, a character belongs to the block of its first
    // byte, and a column of `width` means a row just filled (utf8_rule.h). The pass reads through a
    // descriptor of its own with positioned reads: fd's position is untouched, and fd may be closed
    // meanwhile. The table must stay until stop() or the pass's end.
    void start(int fd, int64_t length, int width, line_table* table,
               const index_pass_options& how = index_pass_options{});
    // Abandons the pass (the workers end after their current read) and waits
    // for the workers; entries up to entries_done() stay valid.
    void stop();
    // Waits until the pass has joined every part.
    void finish();

    bool done() const { return finished_.load(std::memory_order_acquire); }
    // Entries 0 .. entries_done() are final, and may be read while the pass
    // runs; no later one may.
    int64_t entries_done() const { return entries_done_.load(std::memory_order_acquire); }
    int64_t bytes_done() const;
    int64_t length() const { return length_; }
    // The DOS code of the first read that failed (dos::read_at's, not yet
    // reported: the viewer reports a device fault with
    // dos::report_device_failure), or 0. The bytes it did not deliver count
    // as NULs, as a short read's do. Once set, no worker reads again.
    int read_error() const { return read_error_.load(std::memory_order_acquire); }
    // Wakes the waiting thread (dos::wake_input) as soon as entry `entry` is
    // final, besides the wake-ups with progress (every quarter second) and at
    // the end.
    void wake_at(int64_t entry);
    // The caller now waits for the pass: workers still holding back (see
    // index_pass_options) start at once.
    void hurry();
    // Whether the workers still hold back (index_pass_options::until_shown).
    bool held();

  private:
    // A counted part waiting for its turn to be joined.
    struct slot {
        part_count count;         // by the default rule
        utf8_part_count utf8;     // by the UTF-8 rule
        styled_part_count styled; // by the styled rule
        bool counted = false;
    };

    void work(bool own_thread);           // own_thread: a worker, not the caller
    static void screen_shown(void* pass); // dos::when_screen_shown's call
    // False when the pass was stopped before the part was whole.
    bool count_part(int64_t part, int start_column, part_count* count, uint8_t* buffer);
    template <class Count>
    bool count_utf8_part(int64_t part, int start_column, Count* count, uint8_t* buffer);
    // Under mutex_: the column where `part` begins, when the parts before it
    // are joined; else -1.
    int known_start(int64_t part) const { return joined_parts_ == part ? carry_column_ : -1; }
    void read_bytes(int64_t at, uint8_t* buffer, unsigned n);
    void join_counted();

    int fd_ = -1;
    int64_t length_ = 0;
    int width_ = 80;
    line_table* table_ = nullptr;
    int64_t blocks_ = 0;      // of the file
    int64_t part_blocks_ = 0; // of a part (the last may be short)
    int64_t parts_ = 0;
    bool counts_from_zero_ = true; // false: one worker, parts in order from the true column
    display_rule rule_;            // the rule counted by: its reach past a read, its carry
    index_pass_hook* hook_ = nullptr;

    std::mutex mutex_;
    std::condition_variable changed_; // a part claimed, counted or joined; a stop
    std::vector<slot> slots_;         // ring: part p in slot p % size
    int64_t next_part_ = 0;           // the next part to claim
    int64_t joined_parts_ = 0;
    int64_t carry_line_ = 1; // line and column where the next part to join begins
    int carry_column_ = 0;
    bool stopping_ = false;
    bool held_ = false;           // the workers wait for a show, hurry() or a stop
    bool waits_for_show_ = false; // registered with dos::when_screen_shown
    std::vector<std::thread> workers_;

    std::atomic<int64_t> entries_done_{0};
    std::atomic<bool> finished_{false};
    std::atomic<int> read_error_{0}; // set once, never to 0: the workers stop reading
    std::atomic<int64_t> wake_entry_{INT64_MAX};
    int64_t last_wake_ms_ = 0; // under mutex_
};

} // namespace engine
