// The file window's loads: its data read through the platform, kept to the
// file's length, and the UTF-8 mode's bytes on either side of it.
#include "viewer/file_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "text/utf8_rule.h"

namespace viewer {

file_window::file_window() : buffer_(new uint8_t[size + margin_size + 1]()) {}

void file_window::attach(int handle) {
    handle_ = handle;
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
    if (handle_ >= 0) dos::lseek(handle_, 0, SEEK_SET);
    block_ = 0;
    offset_ = 0;
    carry_ = -1;
}

int file_window::load(int64_t file_length, int64_t start) {
    count_ = 0;
    margin_ = margin_due_ = 0;
    carry_ = -1;
    at_eof_ = true;
    if (handle_ < 0) return no_file;
    if (start < 0) start = std::max<int64_t>(dos::tell(handle_), 0);
    unsigned got = 0;
    const int rc = dos::_dos_read(handle_, buffer_.get(), size, &got);
    const unsigned expected =
        static_cast<unsigned>(std::clamp<int64_t>(file_length - start, 0, size));
    // A file that shrank reads as NUL bytes (blank cells, as the index pass
    // counts them); bytes past the length of a file that grew wait for the
    // viewer to take the new length; the next load starts where this one ends.
    if (got != expected) {
        if (got < expected) std::memset(buffer_.get() + got, 0, expected - got);
        dos::lseek(handle_, start + expected, SEEK_SET);
    }
    count_ = expected;
    at_eof_ = start + expected >= file_length;
    read_margin(start + expected, file_length);
    return rc;
}

int file_window::load_at(int64_t first_block, int64_t file_length) {
    block_ = std::max<int64_t>(first_block, 1);
    // The seek's answer is the handle's position (where it fails, load asks).
    const int64_t at = handle_ >= 0 ? dos::lseek(handle_, byte_at(block_, 0) - 1, SEEK_SET) : -1;
    return load(file_length, at);
}

int file_window::load_next(int64_t file_length) {
    const int rc = load(file_length, -1);
    block_ = std::min(block_ + 4, blocks_in(file_length));
    offset_ = 0;
    return rc;
}

void file_window::set_margin(bool on, int64_t file_length) {
    margin_on_ = on;
    if (block_ >= 1 && handle_ >= 0) read_margin(byte_at(block_, 0) - 1 + count_, file_length);
}

void file_window::read_margin(int64_t data_end, int64_t file_length) {
    margin_ = margin_due_ = 0;
    carry_ = -1;
    if (!margin_on_ || handle_ < 0 || data_end >= file_length || data_end < 0) return;
    margin_due_ = static_cast<unsigned>(std::min<int64_t>(margin_size, file_length - data_end));
    margin_at_ = data_end;
}

void file_window::fetch_margin() const {
    const unsigned want = margin_due_;
    margin_due_ = 0;
    unsigned got = 0;
    dos::read_at(handle_, margin_at_, buffer_.get() + count_, want, &got);
    // What cannot be read counts as NULs, as the data shows it.
    if (got < want) std::memset(buffer_.get() + count_ + got, 0, want - got);
    margin_ = want;
}

int file_window::carry() const {
    if (block_ <= 1 || count_ == 0 || handle_ < 0) return 0;
    if (carry_ >= 0) return carry_;
    // Only a continuation byte can end a character begun before.
    if ((buffer_[0] & 0xC0) != 0x80) return carry_ = 0;
    uint8_t around[7] = {};
    unsigned got = 0;
    dos::read_at(handle_, byte_at(block_, 0) - 1 - margin_size, around, margin_size, &got);
    if (got < margin_size) std::memset(around + got, 0, margin_size - got);
    const size_t n = std::min<size_t>(4, avail_past(1));
    std::memcpy(around + margin_size, buffer_.get(), n);
    carry_ = engine::utf8_carry_at(around + margin_size, margin_size, n);
    return carry_;
}

} // namespace viewer
