// The file window: up to 8192 bytes of the viewed file (four 2048-byte
// blocks, read from a block's first byte), a place in them, and the
// arithmetic between byte numbers and places. It reads with positioned reads
// (file_reader), and lends its reader to the viewer's other reads of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "text/display_rule.h"
#include "viewer/file_reader.h"

namespace viewer {

class file_window {
  public:
    static constexpr int size = 8192;
    static constexpr int block_size = 2048;
    // The UTF-8 rule completes a character that crosses the data's end with
    // at most this many bytes after it (the margin); the styled rule a
    // colour sequence or an overstruck character with at most most_margin.
    static constexpr int margin_size = 3;
    static constexpr int most_margin = static_cast<int>(engine::styled_reach);
    // What a load returns when no file is attached: nothing was read.
    static constexpr int no_file = -1;

    file_window();
    file_window(const file_window&) = delete;
    file_window& operator=(const file_window&) = delete;

    // Byte numbers (from 1) and places: a block (from 1) and an offset from
    // that block's first byte, which may run past its end into the window's
    // next blocks.
    static int64_t block_of(int64_t byte) { return (byte - 1) / block_size + 1; }
    static int64_t byte_at(int64_t blk, int64_t off) { return (blk - 1) * block_size + off + 1; }
    static int64_t offset_of(int64_t byte, int64_t blk) { return byte - byte_at(blk, 0); }
    static int64_t blocks_in(int64_t length) {
        return length / block_size + (length % block_size != 0);
    }

    // The file the window reads (a handle the window does not own; -1: none).
    // Attaching forgets what was held: no block, no data, no end seen.
    void attach(int handle);
    int handle() const { return reader_.handle(); }
    // The one reader of the viewed file: every read of it above the platform
    // goes through the window's.
    const file_reader& reader() const { return reader_; }

    // The window's first block: 0 until a load, when the next load (from
    // where the last one ended, the file's start after attach or rewind) is
    // taken as the file's first. Its data: count()
    // bytes of the file, then the margin (avail() counts both).
    int64_t block() const { return block_; }
    const uint8_t* data() const { return buffer_.get() + most_margin; }
    unsigned count() const { return count_; }
    // The margin is read when first asked for after a load.
    size_t avail() const {
        if (margin_due_) fetch_margin();
        return count_ + margin_;
    }
    // As avail(), for a reader of the characters that begin before byte
    // `end` of the data: the margin only where one of them may reach it.
    size_t avail_past(size_t end) const { return end + margin_want_ <= count_ ? count_ : avail(); }
    // The data reaches the file's end (as long as the file was then).
    bool at_eof() const { return at_eof_; }
    // A number that changes with every load (and attach): what was found in
    // the data holds while it stays the same.
    unsigned load_number() const { return loads_; }
    // Byte `index` of the data; 0 outside it, whatever the place says.
    uint8_t at(int64_t index) const {
        return index >= 0 && index < static_cast<int64_t>(count_) ? data()[index] : 0;
    }

    // The place: an offset from the first block's first byte, and the byte
    // number it stands for.
    int64_t offset() const { return offset_; }
    void set_offset(int64_t off) { offset_ = off; }
    void advance(int64_t n) { offset_ += n; }
    int64_t byte() const { return byte_at(block_, offset_); }
    void go_to(int64_t byte) { offset_ = offset_of(byte, block_); }
    // The place is past the data and the file goes on: the next load is due.
    bool past_data() const { return offset_ >= static_cast<int64_t>(count_) && !at_eof_; }
    // Byte `byte` is in the data, or past it where the data ends the file.
    bool holds(int64_t byte) const;

    // Back to the file's start: the next load reads its first window.
    void rewind();
    // The first block named without a load: the first load from the file's
    // start is its block 1, and go-to-line names the block after the line
    // it goes to, which the placement by the line index then loads.
    void set_block(int64_t blk) {
        block_ = blk;
        carry_ = -1;
    }

    // The loads. Each returns the read's DOS code (a device fault told as
    // file_reader::read tells it), or no_file. The window holds what
    // file_length promises, no more and no less: bytes a shorter file no
    // longer has read as NULs, bytes past the length are never held. The
    // handle's position is neither used nor moved.
    // load_at: the window from block first_block (at least 1) on.
    int load_at(int64_t first_block, int64_t file_length);
    // load_next: on from where the last load's data ended, the block number
    // four on (at most the file's last block), the place at the data's first
    // byte.
    int load_next(int64_t file_length);

    // The margin belongs to each load while it is on (the UTF-8 text mode),
    // `size` bytes (at most most_margin); switching gives it to the data
    // held, or drops it.
    void set_margin(bool on, int64_t file_length, int size = margin_size);
    // The carry at the window's first byte by `rule`: how many of its first
    // bytes end a character (a unit) begun in the block before. Found once a
    // load (and once after set_margin), from the bytes before the data that
    // the mode's loads hold, else read.
    int carry(const engine::display_rule& rule) const;

  private:
    // From byte offset `start` of the file.
    int load(int64_t file_length, int64_t start);
    void read_margin(int64_t data_end, int64_t file_length);
    void fetch_margin() const;

    // most_margin bytes before the data (the mode's loads read up to that
    // many of the bytes before it with it), the data, the margin and a NUL.
    std::unique_ptr<uint8_t[]> buffer_; // most_margin + size + most_margin + 1
    file_reader reader_;
    int64_t next_at_ = 0;    // where load_next reads: the last load's data end
    int64_t held_from_ = -1; // the file offset of the data's first byte
    unsigned before_ = 0;    // the bytes held before it
    int64_t block_ = 0;
    int64_t offset_ = 0;
    unsigned count_ = 0;
    // Bytes of the margin held after the data, and those still to read
    // (from margin_at_): only the mode's readers near the data's end need it.
    mutable unsigned margin_ = 0;
    mutable unsigned margin_due_ = 0;
    int64_t margin_at_ = 0;
    mutable int carry_ = -1; // carry()'s answer for the data held; -1: not yet asked
    unsigned loads_ = 0;
    bool at_eof_ = false;
    bool margin_on_ = false;
    unsigned margin_want_ = margin_size; // the margin's size while it is on
};

} // namespace viewer
