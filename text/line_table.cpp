// The compact line index: bases, offsets and columns in three plain arrays.
#include "text/line_table.h"

#include <cstdlib>
#include <cstring>

namespace engine {

line_table::~line_table() {
    release();
}

// Nulling the pointers and the count makes a second call harmless, and lets grow() start from an
// empty table, since realloc on null allocates.
void line_table::release() {
    std::free(bases_);
    std::free(offsets_);
    std::free(columns_);
    bases_ = nullptr;
    offsets_ = nullptr;
    columns_ = nullptr;
    count_ = 0;
}

bool line_table::reset(int64_t count) {
    // The old arrays go first, so old and new are never held together; a refusal below therefore
    // leaves an empty table.
    release();
    if (count <= 0) return true;
    if (count > cap_) return false;
    // The + 1 covers a partly filled last group; a count of exactly 1024 gets 2 bases, one of them
    // spare.
    uint64_t groups = (static_cast<uint64_t>(count) >> group_shift) + 1;
    // A 32-bit build cannot address the index of a file of many terabytes:
    // refuse sizes that do not fit size_t rather than wrap.
    if (static_cast<uint64_t>(count) > SIZE_MAX / sizeof(uint32_t)) return false;
    bases_ = static_cast<int64_t*>(std::calloc(groups, sizeof(int64_t)));
    offsets_ = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
    columns_ = static_cast<uint8_t*>(std::calloc(count, 1));
    if (!bases_ || !offsets_ || !columns_) {
        release();
        return false;
    }
    count_ = count;
    return true;
}

bool line_table::grow(int64_t count) {
    if (count <= count_) return true;
    if (count > cap_) return false;
    if (static_cast<uint64_t>(count) > SIZE_MAX / sizeof(uint32_t)) return false;
    const uint64_t groups = (static_cast<uint64_t>(count) >> group_shift) + 1;
    // An empty table has no bases at all; the shift alone would give 1 here, and group 0's base
    // would stay uncleared below.
    const uint64_t old_groups =
        count_ == 0 ? 0 : (static_cast<uint64_t>(count_) >> group_shift) + 1;
    auto* bases = static_cast<int64_t*>(std::realloc(bases_, groups * sizeof(int64_t)));
    // A realloc that succeeds has already given up the old block, so each new pointer is stored at
    // once, even if a later array fails. count_ still holds the old size then.
    if (bases) bases_ = bases;
    auto* offsets = static_cast<uint32_t*>(std::realloc(offsets_, count * sizeof(uint32_t)));
    if (offsets) offsets_ = offsets;
    auto* columns = static_cast<uint8_t*>(std::realloc(columns_, count));
    if (columns) columns_ = columns;
    // A failed step leaves the table as it was: every block it had still
    // answers, at the size it had.
    if (!bases || !offsets || !columns) return false;
    // realloc leaves the added room unset. Growing from 1000 to 3000 entries goes from 1 group to
    // 3, so bases 1 and 2 are cleared.
    std::memset(bases_ + old_groups, 0, (groups - old_groups) * sizeof(int64_t));
    std::memset(offsets_ + count_, 0, static_cast<size_t>(count - count_) * sizeof(uint32_t));
    std::memset(columns_ + count_, 0, static_cast<size_t>(count - count_));
    count_ = count;
    return true;
}

size_t line_table::bytes() const {
    if (count_ == 0) return 0;
    size_t groups = static_cast<size_t>(count_ >> group_shift) + 1;
    return groups * sizeof(int64_t) + static_cast<size_t>(count_) * (sizeof(uint32_t) + 1);
}

int64_t line_table::line(int64_t entry) const {
    if (count_ == 0) return 1;
    if (entry < 0) entry = 0;
    if (entry >= count_) entry = count_ - 1;
    return bases_[entry >> group_shift] + offsets_[entry];
}

int line_table::column(int64_t entry) const {
    if (count_ == 0) return 0;
    if (entry < 0) entry = 0;
    if (entry >= count_) entry = count_ - 1;
    return columns_[entry];
}

void line_table::set(int64_t entry, int64_t line, int column) {
    if (entry < 0 || entry >= count_) return;
    int64_t& base = bases_[entry >> group_shift];
    if ((entry & ((int64_t{1} << group_shift) - 1)) == 0) base = line;
    offsets_[entry] = static_cast<uint32_t>(line - base);
    columns_[entry] = static_cast<uint8_t>(column);
}

int64_t line_table::first_entry_at_least(int64_t wanted, int64_t last) const {
    int64_t lo = 0, hi = last + 1;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (line(mid) < wanted)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace engine
