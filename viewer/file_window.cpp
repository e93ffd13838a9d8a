// The file window's loads: its data read from the file at their place, kept
// to the file's length, and the UTF-8 mode's bytes on either side of it.
#include "viewer/file_window.h"

#include <algorithm>
#include <cstring>

#include "text/utf8_rule.h"

namespace viewer {

file_window::file_window() : buffer_(new uint8_t[most_margin + size + most_margin + 1]()) {}

void file_window::attach(int handle) {
    reader_.attach(handle);
    ++loads_;
    next_at_ = 0;
    held_from_ = -1;
    before_ = 0;
    block_ = offset_ = 0;
    count_ = margin_ = margin_due_ = 0;
    carry_ = -1;
    at_eof_ = false;
}

bool file_window::holds(int64_t byte) const {
    if (block_ < 1) return false;
    const int64_t off = offset_of(byte, block_);
    return off >= 0 && (off < static_cast<int64_t>(count_) || at_eof_);
}

void file_window::rewind() {
    next_at_ = 0;
    block_ = 0;
    offset_ = 0;
    carry_ = -1;
}

int file_window::load(int64_t file_length, int64_t start) {
    ++loads_;
    count_ = 0;
    margin_ = margin_due_ = 0;
    carry_ = -1;
    held_from_ = -1;
    before_ = 0;
    at_eof_ = true;
    if (!reader_.attached()) return no_file;
    // In the UTF-8 mode the one read takes the bytes before the data (the
    // carry's) and the margin after it too.
    const unsigned before =
        margin_on_ ? static_cast<unsigned>(std::min<int64_t>(most_margin, start)) : 0;
    // (The margin only as far as the file goes: a read past its end costs a
    // second call that finds nothing.)
    const unsigned after = margin_on_ ? static_cast<unsigned>(std::clamp<int64_t>(
                                            file_length - start - size, 0, margin_want_))
                                      : 0;
    uint8_t* const data = buffer_.get() + most_margin;
    unsigned got = 0;
    // A whole window is asked for whatever the length says: a file that grew
    // gives its new bytes, which wait for the viewer to take the new length.
    const int rc = reader_.read(start - before, data - before, before + size + after, &got);
    if (got < before) std::memset(data - before + got, 0, before - got);
    const unsigned got_data = got > before ? std::min<unsigned>(got - before, size) : 0;
    const unsigned expected =
        static_cast<unsigned>(std::clamp<int64_t>(file_length - start, 0, size));
    // A file that shrank reads as NUL bytes (blank cells, as the index pass
    // counts them); the next load starts where this one's data ends.
    if (got_data < expected) std::memset(data + got_data, 0, expected - got_data);
    next_at_ = start + expected;
    count_ = expected;
    held_from_ = start;
    before_ = before;
    at_eof_ = start + expected >= file_length;
    read_margin(start + expected, file_length);
    // The margin the read gave is held; what it did not give is read when
    // first asked for.
    if (margin_due_ > 0 && got >= before + size + margin_due_) {
        margin_ = margin_due_;
        margin_due_ = 0;
    }
    return rc;
}

int file_window::load_at(int64_t first_block, int64_t file_length) {
    block_ = std::max<int64_t>(first_block, 1);
    return load(file_length, byte_at(block_, 0) - 1);
}

int file_window::load_next(int64_t file_length) {
    const int rc = load(file_length, next_at_);
    block_ = std::min(block_ + 4, blocks_in(file_length));
    offset_ = 0;
    return rc;
}

void file_window::set_margin(bool on, int64_t file_length, int size) {
    margin_on_ = on;
    margin_want_ = static_cast<unsigned>(std::clamp(size, margin_size, most_margin));
    carry_ = -1; // by the rule of the mode switched to
    if (block_ >= 1 && reader_.attached())
        read_margin(byte_at(block_, 0) - 1 + count_, file_length);
}

void file_window::read_margin(int64_t data_end, int64_t file_length) {
    margin_ = margin_due_ = 0;
    carry_ = -1;
    if (!margin_on_ || !reader_.attached() || data_end >= file_length || data_end < 0) return;
    margin_due_ = static_cast<unsigned>(std::min<int64_t>(margin_want_, file_length - data_end));
    margin_at_ = data_end;
}

void file_window::fetch_margin() const {
    const unsigned want = margin_due_;
    margin_due_ = 0;
    // What cannot be read counts as NULs, as the data shows it.
    reader_.read_filled(margin_at_, buffer_.get() + most_margin + count_, want);
    margin_ = want;
}

int file_window::carry(const engine::display_rule& rule) const {
    if (block_ <= 1 || count_ == 0 || !reader_.attached()) return 0;
    if (carry_ >= 0) return carry_;
    const uint8_t* const d = data();
    // Only a continuation byte can end a character begun before; in the
    // styled rule any byte may end a unit (a sequence, an overstrike).
    if (!rule.styled() && (d[0] & 0xC0) != 0x80) return carry_ = 0;
    const size_t reach = rule.reach();
    uint8_t around[2 * most_margin + 1] = {};
    const int64_t first = byte_at(block_, 0) - 1;
    if (first == held_from_ && before_ >= reach)
        std::memcpy(around, d - reach, reach);
    else
        reader_.read_filled(first - static_cast<int64_t>(reach), around,
                            static_cast<unsigned>(reach));
    const size_t n = std::min<size_t>(reach + 1, avail_past(reach));
    std::memcpy(around + reach, d, n);
    carry_ = rule.carry_at(around + reach, reach, n);
    return carry_;
}

} // namespace viewer
