// Counting one part's blocks, noting where its first line's TAB and LF are.
#include "viewer/part_count.h"

#include <cstring>

#include "viewer/line_scan.h"

namespace viewer {

// Counts a part's line breaks block by block, storing after each block the running total and the
// column reached. The column carries over, so blocks must come in order, at most `blocks` of them
// after each begin.
void part_count::begin(int64_t blocks, int start_column) {
    breaks_.resize(static_cast<size_t>(blocks));
    columns_.resize(static_cast<size_t>(blocks));
    done_ = 0;
    start_column_ = column_ = start_column;
    running_breaks_ = 0;
    first_lf_block_ = first_tab_block_ = none;
    before_tab_ = before_lf_ = 0;
}

void part_count::add_block(const uint8_t* p, size_t n, int width) {
    size_t i = 0;
    if (first_lf_block_ == none) { // still in the part's first line: look for its TAB and LF
        const auto* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', n));
        const size_t line_end = lf ? static_cast<size_t>(lf - p) : n;
        if (first_tab_block_ == none) {
            if (const void* tab = std::memchr(p, '\t', line_end)) {
                i = static_cast<size_t>(static_cast<const uint8_t*>(tab) - p);
                running_breaks_ += count_breaks(p, i, width, &column_);
                // No LF has come yet, so each break is a filled row: at width 80 from column 10,
                // 100 plain bytes give 1 * 80 + 30 = 110 cells.
                before_tab_ = running_breaks_ * width + column_;
                first_tab_block_ = done_;
            }
        }
        if (lf) {
            // Starts at the TAB if this block held it, so no byte counts twice.
            running_breaks_ += count_breaks(p + i, line_end - i, width, &column_);
            i = line_end;
            before_lf_ = running_breaks_ * width + column_;
            first_lf_block_ = done_;
        }
    }
    // Takes the LF itself too, left out of before_lf_.
    running_breaks_ += count_breaks(p + i, n - i, width, &column_);
    breaks_[static_cast<size_t>(done_)] = static_cast<uint32_t>(running_breaks_);
    columns_[static_cast<size_t>(done_)] = static_cast<uint8_t>(column_);
    ++done_;
}

} // namespace viewer
