// A test's hook into the index passes started with it (index_pass_options):
// it can hold their parts back, and it sees how far the latest of them has
// joined. The test owns it; it must outlive those passes. Passes started
// without one hold nothing and report to no one.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class index_pass_hook {
  public:
    // Parts from `hold_from` on (0: none at all) are not counted until
    // release(); -1 holds nothing. stop() still ends a held pass; finish() on
    // one never returns.
    explicit index_pass_hook(int64_t hold_from = -1) : hold_from_(hold_from) {}
    index_pass_hook(const index_pass_hook&) = delete;
    index_pass_hook& operator=(const index_pass_hook&) = delete;

    void release() { hold_from_.store(-1); }
    // The parts the latest pass started with this hook has joined, and
    // whether it has joined them all.
    int64_t parts_joined() const { return joined_.load(); }
    bool finished() const { return finished_.load(); }

  private:
    friend class index_pass;
    std::atomic<int64_t> hold_from_;
    std::atomic<int64_t> joined_{0};
    std::atomic<bool> finished_{false};
};

} // namespace engine
