// Counting one part of the index pass by a multi-byte rule: the bytes before
// its first LF kept, the blocks after it counted.
#include "text/multibyte_part_count.h"

#include <algorithm>
#include <cstring>

namespace engine {

template <break_count count>
void multibyte_part_count<count>::begin(int64_t blocks, int skip, int start_column) {
    blocks_ = blocks;
    breaks_.assign(static_cast<size_t>(blocks), 0);
    columns_.assign(static_cast<size_t>(blocks), 0);
    kept_.clear();
    prefix_ = 0;
    done_ = offset_ = 0;
    first_lf_ = -1;
    prefix_blocks_ = 0;
    skip_ = skip;
    known_ = start_column >= 0;
    overflow_ = false;
    state_ = utf8_state{};
    state_.column = known_ ? start_column : 0;
    state_.carry = skip;
    running_ = 0;
}

template <break_count count> void multibyte_part_count<count>::keep(const uint8_t* p, size_t n) {
    if (kept_.size() + n > most_kept + 4) {
        overflow_ = true;
        return;
    }
    kept_.insert(kept_.end(), p, p + n);
}

template <break_count count>
void multibyte_part_count<count>::add_bytes(const uint8_t* p, size_t n, size_t avail, int width) {
    for (size_t a = 0; a < n && !overflow_; a += block_size) {
        const size_t e = std::min(n, a + block_size);
        if (!known_ && first_lf_ < 0) {
            // Before the first LF: the bytes are kept for the join (the
            // part's first `skip` ones belong to the part before).
            const size_t from = offset_ == 0 && a == 0 ? std::min<size_t>(skip_, e) : a;
            const void* lf = std::memchr(p + from, '\n', e - from);
            if (!lf) {
                keep(p + from, e - from);
                ++prefix_blocks_;
                ++done_;
                continue;
            }
            const size_t f = static_cast<size_t>(static_cast<const uint8_t*>(lf) - p);
            keep(p + from, f - from);
            prefix_ = kept_.size();
            keep(p + f, 1);
            first_lf_ = offset_ + static_cast<int64_t>(f);
            state_ = utf8_state{};
            running_ = count(p + f, e - f, avail - f, width, &state_);
        } else {
            running_ += count(p + a, e - a, avail - a, width, &state_);
        }
        breaks_[static_cast<size_t>(done_)] = static_cast<uint32_t>(running_);
        columns_[static_cast<size_t>(done_)] = static_cast<uint8_t>(state_.column);
        ++done_;
    }
    offset_ += static_cast<int64_t>(n);
    // A part without an LF keeps what follows it: its last character may
    // end there.
    if (!known_ && first_lf_ < 0 && done_ == blocks_ && !overflow_) {
        prefix_ = kept_.size();
        keep(p + n, avail - n);
    }
}

template class multibyte_part_count<count_breaks_utf8>;
template class multibyte_part_count<count_breaks_styled>;

} // namespace engine
