// One part of the index pass: its blocks counted by the display-line rule
// before the part before it is done, and joined afterwards to the line and
// column that part ends in, so that every entry equals a sequential pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Why the join needs no second look at the bytes: for a width that is a
// multiple of 8, a line's wraps and column follow from its unwrapped column
// u (wraps u / width, column u % width; a TAB lands exactly on a wrap). Up to
// the part's first LF, u from a start column c is c plus what was counted
// from 0; after the first TAB, it is what was counted from 0 plus the TAB's
// shift 8 * ((c + a) / 8 - a / 8), a being the columns before that TAB.
// After the first LF, nothing depends on c but the line number.
class part_count {
  public:
    // A part of `blocks` blocks, counted from column `start_column`: 0 for
    // a part whose start state is not known yet (then the width must be a
    // multiple of 8), else that known column.
    void begin(int64_t blocks, int start_column);
    static constexpr size_t block_size = 2048;
    // The next bytes: whole blocks, but for the part's last.
    void add_bytes(const uint8_t* p, size_t n, int width);
    int64_t blocks() const { return done_; }

    // The line and column at the end of every block, given those at the
    // part's start: set(block index from 0, line, column) in order.
    template <class Set> void join(int64_t start_line, int start_column, int width, Set set) const;

  private:
    static constexpr int64_t none = INT64_MAX;

    std::vector<uint32_t> breaks_; // per block end: breaks since the part's start
    std::vector<uint8_t> columns_; // per block end: the column
    int64_t done_ = 0;
    int start_column_ = 0;
    int64_t running_breaks_ = 0;
    int column_ = 0;
    int64_t first_lf_block_ = none;  // blocks before it hold no LF
    int64_t first_tab_block_ = none; // the block of the first TAB before the first LF
    int64_t before_tab_ = 0;         // unwrapped columns before that TAB
    int64_t before_lf_ = 0;          // unwrapped columns before the first LF
};

template <class Set>
void part_count::join(int64_t start_line, int start_column, int width, Set set) const {
    if (start_column == start_column_) { // counted from the true start: nothing to shift
        for (int64_t j = 0; j < done_; ++j) set(j, start_line + breaks_[j], columns_[j]);
        return;
    }
    const int64_t c = start_column;
    const int64_t tab_shift = 8 * ((c + before_tab_) / 8 - before_tab_ / 8);
    // The shift of the unwrapped column at a point of the first line.
    auto shift_at = [&](bool after_tab) { return after_tab ? tab_shift : c; };
    const bool tab_before_lf = first_tab_block_ != none;
    const int64_t lf_u = before_lf_ + shift_at(tab_before_lf);
    const int64_t line_shift = lf_u / width - before_lf_ / width;
    for (int64_t j = 0; j < done_; ++j) {
        if (j < first_lf_block_) {
            const int64_t u =
                int64_t{breaks_[j]} * width + columns_[j] + shift_at(j >= first_tab_block_);
            set(j, start_line + u / width, static_cast<int>(u % width));
        } else {
            set(j, start_line + breaks_[j] + line_shift, columns_[j]);
        }
    }
}

} // namespace engine
