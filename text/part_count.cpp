// Counting one part's blocks, noting where its first line's TAB and LF are.
#include "text/part_count.h"

#include <algorithm>
#include <cstring>

#include "text/line_scan.h"

namespace engine {

void part_count::begin(int64_t blocks, int start_column) {
    breaks_.resize(static_cast<size_t>(blocks));
    columns_.resize(static_cast<size_t>(blocks));
    done_ = 0;
    start_column_ = column_ = start_column;
    running_breaks_ = 0;
    first_lf_block_ = first_tab_block_ = none;
    before_tab_ = before_lf_ = 0;
}

void part_count::add_bytes(const uint8_t* p, size_t n, int width) {
    // Where the part's first line has its first TAB and its LF, if in these
    // bytes: looked for once per call, not per block.
    size_t tab_at = n, lf_at = n;
    if (first_lf_block_ == none) {
        if (const void* lf = std::memchr(p, '\n', n))
            lf_at = static_cast<size_t>(static_cast<const uint8_t*>(lf) - p);
        if (first_tab_block_ == none)
            if (const void* tab = std::memchr(p, '\t', lf_at))
                tab_at = static_cast<size_t>(static_cast<const uint8_t*>(tab) - p);
    }
    for (size_t at = 0; at < n; at += block_size) {
        const size_t end = std::min(n, at + block_size);
        size_t i = at;
        if (tab_at >= at && tab_at < end) {
            running_breaks_ += count_breaks(p + i, tab_at - i, width, &column_);
            i = tab_at;
            before_tab_ = running_breaks_ * width + column_;
            first_tab_block_ = done_;
        }
        if (lf_at >= at && lf_at < end) {
            running_breaks_ += count_breaks(p + i, lf_at - i, width, &column_);
            i = lf_at;
            before_lf_ = running_breaks_ * width + column_;
            first_lf_block_ = done_;
        }
        running_breaks_ += count_breaks(p + i, end - i, width, &column_);
        breaks_[static_cast<size_t>(done_)] = static_cast<uint32_t>(running_breaks_);
        columns_[static_cast<size_t>(done_)] = static_cast<uint8_t>(column_);
        ++done_;
    }
}

} // namespace engine
