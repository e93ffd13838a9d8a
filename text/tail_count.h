// The bytes a file gained after its index pass, counted into the same line
// table on from the last entry that is final, with the pass's part counters:
// the entries come out as a pass over the whole file would have them.
#pragma once

#include <cstdint>
#include <memory>

#include "text/display_rule.h"
#include "text/line_table.h"
#include "text/part_count.h"
#include "text/multibyte_part_count.h"

namespace engine {

class tail_count {
  public:
    static constexpr int block_size = 2048;
    static constexpr unsigned read_size = 256 * 1024; // whole blocks

    // The index of the file open on `fd` covers its first `covered` bytes
    // (what the pass counts by `rule`, wrapping at `width`): the count goes
    // on from there. The table must outlive the counting.
    void start(int fd, int64_t covered, int width, const display_rule& rule, line_table* table);
    // The file is now longer than the `old_length` its index knew (the
    // table has room for the new length's entries). Where every byte was
    // counted, the entries of the old end are counted again: by the UTF-8
    // rule, the blocks that end within 3 bytes of it (by the styled rule,
    // styled_reach) were counted without the bytes after them.
    void grown(int64_t old_length);
    // Counts on to byte `length`, about `budget` bytes at most. The entries
    // of whole blocks are final (by the UTF-8 rule, once the 3 bytes after
    // the block are in the file); the last block's entry, and the one after
    // it, hold the file's end until it grows again. True once every byte is
    // counted.
    bool count(int64_t length, int64_t budget);

    bool covers(int64_t length) const { return covered_ >= length; }
    // Entries 0 .. final_block() are final.
    int64_t final_block() const { return final_block_; }
    // The DOS code of the first read that failed since the last call
    // (dos::read_at's, not yet told: the caller tells a device fault with
    // dos::report_device_failure), or 0. The bytes it did not deliver count
    // as NULs, as the window shows them.
    int take_error() {
        const int e = error_;
        error_ = 0;
        return e;
    }

  private:
    // Bytes [at, at + n) into buffer_.
    void read(int64_t at, unsigned n);
    // How many bytes from byte offset `at` on end a character begun before
    // it (the UTF-8 rule's carry).
    int carry_at(int64_t at, int64_t length) const;

    int fd_ = -1;
    int width_ = 80;
    display_rule rule_; // the rule counted by: its reach past a read, its carry
    int64_t reach() const { return static_cast<int64_t>(rule_.reach()); }
    line_table* table_ = nullptr;
    int64_t covered_ = 0;
    int64_t final_block_ = 0;
    int error_ = 0;
    std::unique_ptr<uint8_t[]> buffer_; // read_size + styled_reach
    part_count plain_;
    utf8_part_count utf8_count_;
    styled_part_count styled_count_;
};

} // namespace engine
