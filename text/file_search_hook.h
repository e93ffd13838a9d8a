// A test's hook into the file searches started with it (file_search_options):
// it can hold one part back until the test releases it, and it sees which
// part decides the search so far. The test owns it; it must outlive those
// searches. Searches started without one hold nothing and report to no one.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class file_search_hook {
  public:
    // Part `held` (-1: none) is not searched until release(); stop() still
    // ends a search whose part is held, and finish() on one never returns.
    explicit file_search_hook(int64_t held = -1) : held_(held) {}
    file_search_hook(const file_search_hook&) = delete;
    file_search_hook& operator=(const file_search_hook&) = delete;

    void release() { held_.store(-1); }
    // The part whose outcome (a find, or the data's end) decides the latest
    // search started with this hook so far; -1 while none has.
    int64_t deciding_part() const { return deciding_.load(); }

  private:
    friend class file_search;
    std::atomic<int64_t> held_;
    std::atomic<int64_t> deciding_{-1};
};

} // namespace engine
