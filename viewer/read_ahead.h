// How far a stream (a pipe, a FIFO) is copied in ahead of the reader: on its
// own up to a bound, then only as far as a command pulls it. While the copy
// may take nothing it is paused: nobody watches the stream's source, so the
// program sleeps and the writer is held back by the full pipe; nothing is lost.
#pragma once

#include <cstdint>
#include <functional>

namespace viewer {

class read_ahead {
  public:
    // The copy goes on by itself until it holds `bound` bytes, or less where
    // the disk it is kept on would have too little room left.
    explicit read_ahead(int64_t bound = 0) : bound_(bound) {}

    // How many more bytes the copy may take now that it holds `copied`.
    // By itself: up to the bound, and never more than room() (what the disk
    // can take, asked only then). Pulled: up to the pull's end, whatever
    // the disk's room, for the user asked for it. Remembers whether that was
    // nothing: the copy is paused.
    int64_t allowance(int64_t copied, const std::function<int64_t()>& room);
    // The last allowance was nothing, and no pull has come since.
    bool paused() const { return paused_; }

    // A command needs the copy to reach `length` bytes (it may ask again
    // for more as it goes); end_pull: it has what it needed, or gave up.
    void pull_to(int64_t length);
    void end_pull() { pull_end_ = 0; }
    int64_t pull_end() const { return pull_end_; }

  private:
    int64_t bound_;
    int64_t pull_end_ = 0; // 0: no pull
    bool paused_ = false;
};

} // namespace viewer
