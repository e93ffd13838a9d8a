// Counting a grown file's new bytes: one part per call, from the last final
// entry's line and column, read with positioned reads.
#include "text/tail_count.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "text/utf8_rule.h"

namespace engine {

void tail_count::start(int fd, int64_t covered, int width, const display_rule& rule,
                       line_table* table) {
    fd_ = fd;
    covered_ = covered;
    width_ = width;
    rule_ = rule;
    table_ = table;
    final_block_ = 0;
    error_ = 0;
}

void tail_count::grown(int64_t old_length) {
    if (covered_ < old_length) return; // the count has not reached the old end yet
    final_block_ =
        (rule_.multibyte() ? std::max<int64_t>(covered_ - reach(), 0) : covered_) / block_size;
}

void tail_count::read(int64_t at, unsigned n) {
    unsigned got = 0;
    const int rc = dos::read_at(fd_, at, buffer_.get(), n, &got);
    if (got == n) return;
    std::memset(buffer_.get() + got, 0, n - got);
    if (rc != 0 && error_ == 0) error_ = rc;
}

int tail_count::carry_at(int64_t at, int64_t length) const {
    if (at <= 0) return 0;
    uint8_t around[2 * styled_reach] = {};
    const int64_t back = std::min(reach(), at);
    const unsigned n = static_cast<unsigned>(std::min<int64_t>(back + reach(), length - at + back));
    unsigned got = 0;
    dos::read_at(fd_, at - back, around, n, &got);
    const size_t b = static_cast<size_t>(back);
    return rule_.carry_at(around + b, b, n - b);
}

bool tail_count::count(int64_t length, int64_t budget) {
    if (covered_ >= length) return true;
    if (!table_ || budget <= 0) return false;
    if (!buffer_) buffer_.reset(new uint8_t[read_size + styled_reach]);
    const int64_t from = final_block_ * block_size;
    // Whole reads while the budget lasts: one part of the run's blocks,
    // counted from the known line and column of the last final entry.
    const int64_t reads = (budget + read_size - 1) / read_size;
    const int64_t run = std::min<int64_t>(length - from, reads * read_size);
    const int64_t blocks = run / block_size + (run % block_size != 0);
    const int64_t start_line = table_->line(final_block_);
    const int start_column = table_->column(final_block_);
    if (rule_.styled())
        styled_count_.begin(blocks, carry_at(from, length), start_column);
    else if (rule_.multibyte())
        utf8_count_.begin(blocks, carry_at(from, length), start_column);
    else
        plain_.begin(blocks, start_column);
    for (int64_t at = from; at < from + run;) {
        const unsigned want = static_cast<unsigned>(std::min<int64_t>(read_size, from + run - at));
        if (rule_.multibyte()) {
            // The bytes after the read complete a character that crosses it.
            const unsigned ahead =
                static_cast<unsigned>(std::min<int64_t>(reach(), length - at - want));
            read(at, want + ahead);
            if (rule_.styled())
                styled_count_.add_bytes(buffer_.get(), want, want + ahead, width_);
            else
                utf8_count_.add_bytes(buffer_.get(), want, want + ahead, width_);
        } else {
            read(at, want);
            plain_.add_bytes(buffer_.get(), want, width_);
        }
        at += want;
    }
    const int64_t first = final_block_;
    bool final_so_far = true;
    auto set = [&](int64_t j, int64_t line, int column) {
        const int64_t entry = first + 1 + j;
        const int64_t end = from + (j + 1) * block_size; // the block's end, were it whole
        table_->set(entry, line, column);
        const bool whole = end <= from + run;
        if (!whole) table_->set(entry + 1, line, column); // the entry after the last
        final_so_far = final_so_far && whole && (!rule_.multibyte() || end + reach() <= length);
        if (final_so_far) final_block_ = entry;
    };
    if (rule_.styled())
        styled_count_.join(start_line, start_column, width_, set);
    else if (rule_.multibyte())
        utf8_count_.join(start_line, start_column, width_, set);
    else
        plain_.join(start_line, start_column, width_, set);
    if (from + run < length) return false;
    // Counted to the end: the entry after the last repeats it.
    const int64_t last = length / block_size + (length % block_size != 0);
    table_->set(last + 1, table_->line(last), table_->column(last));
    covered_ = length;
    return true;
}

} // namespace engine
