// One search of a file as a job: worker threads search parts of the file side
// by side and the first occurrence in file order wins, while the thread that
// started the job waits for input, shows progress and may stop it.
// Only that thread calls the members; the workers touch no console or DOS
// service but dos::read_at and dos::wake_input().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "text/file_search_hook.h"

namespace engine {

// How a search splits its work.
struct file_search_options {
    int threads = 0;                      // 0: one per processor
    int64_t part_bytes = 8 * 1024 * 1024; // start positions per part
    unsigned read_bytes = 256 * 1024;     // one read of a worker
    // Start positions searched by start() itself, before any thread: a
    // search that ends within them (the next hit, a small file) is done
    // when start() returns and costs no thread.
    int64_t first_bytes = 256 * 1024;
    file_search_hook* hook = nullptr; // tests: holds a part back, sees which decides
    // The text as the styled rule shows it (styled_rule.h): colour
    // sequences are skipped and an overstruck character counts once, so an
    // occurrence may span more bytes of the file than the text has.
    bool styled = false;
};

class file_search {
  public:
    file_search() = default;
    ~file_search();
    file_search(const file_search&) = delete;
    file_search& operator=(const file_search&) = delete;

    // Starts the search for text[0..len) (copied) in the file open on
    // `handle`: the first occurrence that lies wholly within bytes [from,
    // end), exactly or, with any_case, with ASCII letters in either case.
    // The parts overlap by len - 1 bytes, so that an occurrence across a
    // boundary is found once, by the part where it begins. The workers read
    // with positioned reads (the handle's position is untouched); the handle
    // must stay open until the job is done or stopped. A read that fails or
    // comes back short ends the search there, as the end of the file would:
    // what lies before it is still searched. A range too short for the text
    // is done at once, with nothing found. A job started while another runs
    // stops that one first. While the workers run, they wake the waiting
    // thread (dos::wake_input) about every 150 ms, for its progress, and
    // once more when the job is done.
    void start(int handle, int64_t from, int64_t end, const uint8_t* text, size_t len,
               bool any_case, const file_search_options& how = file_search_options{});
    // Abandons the search: the workers end within their current read, and
    // stop waits for them. A job that has not ended then is done, stopped,
    // with nothing found. Safe to call at any time, and more than once.
    void stop();
    // Waits until the job is done (the synchronous search).
    void finish();

    bool done() const { return finished_.load(std::memory_order_acquire); }
    // Done because stop() abandoned it.
    bool stopped() const { return done() && stopped_; }
    // Once done: the offset of the first occurrence, or -1; and the bytes of
    // the file it spans (the text's length but in a styled search).
    int64_t result() const { return done() ? result_ : -1; }
    int64_t result_length() const { return done() ? result_length_ : 0; }
    // Progress: bytes of the range searched so far, of total().
    int64_t bytes_done() const {
        const int64_t n = bytes_done_.load(std::memory_order_relaxed); // overlaps count twice
        return n < total() ? n : total();
    }
    int64_t total() const { return end_ - from_; }
    // Once done: the DOS code of the failed read that ended the search
    // (dos::read_at's, not yet reported: the caller reports a device fault
    // with dos::report_device_failure), or 0; and the offset where the data
    // ended when a failed or short read ended it, else -1. A read that
    // failed after the occurrence found, in file order, is no part of the
    // result and is not reported.
    int read_error() const { return done() ? read_error_ : 0; }
    int64_t read_error_at() const { return done() ? read_error_at_ : -1; }

  private:
    // How a part ended: an occurrence at `at`, or the data ending at `at`
    // (a short or failed read; code: the failure's DOS code, or 0).
    struct outcome {
        int64_t part = INT64_MAX; // INT64_MAX: none yet
        bool hit = false;
        int64_t at = -1;
        int code = 0;
        int64_t span = 0; // of a styled occurrence
    };

    void work(bool own_thread); // own_thread: a worker, not the caller
    // True when the part decides the search (an occurrence, or its data
    // ended), *out saying how; false when it was searched through without
    // a find, or abandoned (the job stopped, or an earlier part decided it).
    bool search_part(int64_t part, uint8_t* buffer, outcome* out);
    // The same for the start positions [first_start, starts_end) as part
    // `part` (-1: the first bytes, searched by start()).
    bool search_starts(int64_t part, int64_t first_start, int64_t starts_end, uint8_t* buffer,
                       outcome* out);
    // search_starts by the styled rule: the units that begin at the start
    // positions, as shown, searched for the text.
    bool search_styled(int64_t part, int64_t first_start, int64_t starts_end, outcome* out);
    bool abandoned(int64_t part) const;
    void settle(const outcome& o); // under mutex_
    void progress(int64_t bytes);
    void end_job(); // the last worker out: the result

    int handle_ = -1;
    int64_t from_ = 0, end_ = 0;
    std::vector<uint8_t> text_;
    bool any_case_ = false;
    bool styled_ = false;
    int64_t starts_end_ = 0; // the last start position + 1
    int64_t parts_from_ = 0; // the first part's first start position
    int64_t part_bytes_ = 0;
    int64_t parts_ = 0;
    unsigned read_bytes_ = 0;
    file_search_hook* hook_ = nullptr;
    std::vector<uint8_t> first_buffer_; // start()'s own, kept from one search to the next

    std::mutex mutex_;
    std::condition_variable ended_; // the job is done
    int64_t next_part_ = 0;         // the next part to claim
    int running_ = 0;               // workers not yet out
    outcome first_;                 // the earliest part, in file order, that ended the search
    std::vector<std::thread> workers_;

    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> decided_part_{INT64_MAX}; // first_.part, for the workers to look at
    std::atomic<int64_t> bytes_done_{0};
    std::atomic<int64_t> last_wake_ms_{0};
    std::atomic<bool> finished_{false};
    bool stopped_ = false;
    int64_t result_ = -1;
    int64_t result_length_ = 0;
    int read_error_ = 0;
    int64_t read_error_at_ = -1;
};

// The search run to its end for a caller that waits: the job started and
// waited for on the calling thread. Returns the offset (from 0) of the first
// occurrence, or -1. *read_error receives the DOS code of the failed read
// that ended it, or 0; a device fault has then been reported to the
// critical-error handler, here, on the calling thread.
int64_t find_in_file(int handle, int64_t from, int64_t end, const uint8_t* text, size_t len,
                     bool any_case, int* read_error,
                     const file_search_options& how = file_search_options{});

} // namespace engine
