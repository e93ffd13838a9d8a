// The line index: for every 2048-byte block of the viewed file, the display
// line and column reached at its end. It is the only memory that grows with
// the file: an 8-byte base every 1024 entries, then 5 bytes per entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class line_table {
  public:
    line_table() = default;
    ~line_table();
    line_table(const line_table&) = delete;
    line_table& operator=(const line_table&) = delete;

    // Room for entries 0 .. count - 1, all line 0, column 0. False (and an
    // empty table) when the memory cannot be had.
    bool reset(int64_t count);
    // Room for entries up to count - 1, the entries so far kept (a file that
    // grows). False, and the table unchanged, when the memory cannot be had.
    bool grow(int64_t count);
    int64_t size() const { return count_; }
    // For tests: the table never holds more than `most` entries, as if the
    // memory for more could not be had.
    void cap(int64_t most) { cap_ = most; }
    size_t bytes() const;

    // Entries past the end read as the last one; an empty table reads 1, 0.
    int64_t line(int64_t entry) const;
    int column(int64_t entry) const;
    // The first entry of 0 .. last whose line is `line` or more; last + 1
    // when there is none. Lines never decrease, so a binary search finds
    // what a walk up from entry 0 would, at the same cost on any file.
    int64_t first_entry_at_least(int64_t line, int64_t last) const;
    // Lines never decrease from one entry to the next, and each group's first
    // entry is set before the rest of its group: the 32-bit offsets are taken
    // from that entry's line.
    void set(int64_t entry, int64_t line, int column);

  private:
    static constexpr int group_shift = 10; // 1024 entries share a base

    int64_t count_ = 0;
    int64_t cap_ = INT64_MAX;
    int64_t* bases_ = nullptr;    // line of each group's first entry
    uint32_t* offsets_ = nullptr; // line minus its group's base: < 1024 * 2048
    uint8_t* columns_ = nullptr;  // columns are at most 80 (the UTF-8 rule: a full row)

    void release();
};

} // namespace engine
