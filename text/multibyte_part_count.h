// One part of the index pass by a rule whose characters take several bytes
// (the UTF-8 rule, and the styled rule over it): its blocks counted before
// the part before it is done, and joined afterwards to the line and column
// that part ends in, so that every entry equals a sequential pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/styled_rule.h"
#include "text/utf8_rule.h"

namespace engine {

// Why a part can be counted without its start column: after an LF the
// column is 0 and the decoding is in step whatever came before (an LF is
// never inside a sequence, nor in a styled rule's unit), and where a part
// begins inside a character its first bytes are known from the bytes alone
// (utf8_carry_at, styled_carry_at). So the part is
// counted from its first LF on, and the bytes before that LF are kept and
// counted at the join, from the column the part before ends in. The unwrapped
// column of the default rule's join does not hold here: a wide character in a
// row's last cell leaves a blank. A part whose first LF lies further in than
// most_kept bytes (a file of long lines, or none) must be counted again from
// its known start column: such a file costs a sequential pass.
// `count` is the rule's scan: the breaks in n bytes with avail after them.
using break_count = int64_t (*)(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s);
template <break_count count> class multibyte_part_count {
  public:
    static constexpr size_t block_size = 2048;
    static constexpr size_t most_kept = 64 * 1024;

    // A part of `blocks` blocks whose first `skip` bytes end a character of
    // the part before; start_column: its column when known, else -1.
    void begin(int64_t blocks, int skip, int start_column);
    // The part's next n bytes: whole blocks but for the part's last; p[n,
    // avail) are the bytes that follow (the rule's reach: 3 for UTF-8,
    // unless the file ends sooner).
    void add_bytes(const uint8_t* p, size_t n, size_t avail, int width);
    // False once the bytes before the first LF outgrew what is kept: count
    // the part again with its start column.
    bool whole() const { return !overflow_; }
    int64_t blocks() const { return done_; }

    // The line and column at the end of every block, given those at the
    // part's start: set(block index from 0, line, column) in order.
    template <class Set> void join(int64_t start_line, int start_column, int width, Set set) const;

  private:
    void keep(const uint8_t* p, size_t n);

    std::vector<uint32_t> breaks_; // per block end: breaks since the first LF (or the known start)
    std::vector<uint8_t> columns_; // per block end: the column
    std::vector<uint8_t> kept_;    // the part's bytes from `skip` to its first LF, then the LF
                                   // (or, without one, the bytes read after the part)
    size_t prefix_ = 0;            // bytes of kept_ before that LF or the part's end
    int64_t blocks_ = 0, done_ = 0;
    int64_t offset_ = 0;        // bytes of the part seen
    int64_t first_lf_ = -1;     // where in the part its first LF is; -1: not seen
    int64_t prefix_blocks_ = 0; // blocks that end at or before it
    int skip_ = 0;
    bool known_ = false; // counted from the true start column
    bool overflow_ = false;
    utf8_state state_;
    int64_t running_ = 0; // breaks counted so far
};

template <break_count count>
template <class Set>
void multibyte_part_count<count>::join(int64_t start_line, int start_column, int width,
                                       Set set) const {
    if (known_) {
        for (int64_t j = 0; j < done_; ++j) set(j, start_line + breaks_[j], columns_[j]);
        return;
    }
    // The blocks before the first LF, from the true column, in the kept bytes
    // (kept_[0] is the part's byte `skip`).
    const uint8_t* k = kept_.data();
    const size_t have = kept_.size();
    utf8_state s;
    s.column = start_column;
    int64_t line = start_line;
    size_t at = 0;
    for (int64_t j = 0; j < prefix_blocks_; ++j) {
        const size_t end = static_cast<size_t>(
            std::min<int64_t>((j + 1) * static_cast<int64_t>(block_size), offset_) - skip_);
        line += count(k + at, end - at, have - at, width, &s);
        at = end;
        set(j, line, s.column);
    }
    if (first_lf_ < 0) return;
    // Up to the LF; from there on the blocks were counted alike whatever the
    // column.
    line += count(k + at, prefix_ - at, have - at, width, &s);
    for (int64_t j = prefix_blocks_; j < done_; ++j) set(j, line + breaks_[j], columns_[j]);
}

using utf8_part_count = multibyte_part_count<count_breaks_utf8>;
using styled_part_count = multibyte_part_count<count_breaks_styled>;

} // namespace engine
