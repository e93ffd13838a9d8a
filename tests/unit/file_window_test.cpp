// The file window on its own: what a load holds for a length that is the
// file's, shorter (a file that grew) or longer (one that shrank), where the
// next load goes on, which bytes it holds, and the UTF-8 bytes around it.
#include <gtest/gtest.h>

#include <string>

#include "platform/critical.h"
#include "platform/fault_seam.h"
#include "platform/files.h"
#include "showstrm_probe.h"
#include "viewer/file_window.h"

namespace {

using viewer::file_window;

// Bytes whose value says where they stand, so a window at the wrong place
// shows.
std::string numbered(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('!' + (i * 7 + i / 251) % 90);
    return s;
}

// The window's data as a string.
std::string held(const file_window& w) {
    return std::string(reinterpret_cast<const char*>(w.data()), w.count());
}

TEST(FileWindow, LoadHoldsWhatTheLengthPromises) {
    struct load_case {
        const char* what;
        size_t file_size;
        int64_t length; // the length the viewer knows
        int64_t first_block;
        size_t count;
        bool at_eof;
    };
    const load_case cases[] = {
        {"a whole window inside the file", 20000, 20000, 1, 8192, false},
        {"the last window, short", 20000, 20000, 9, 3616, true},
        {"a window that ends with the file", 16384, 16384, 5, 8192, true},
        {"past the end", 20000, 20000, 12, 0, true},
        {"an empty file", 0, 0, 1, 0, true},
        {"block 0 is block 1", 5000, 5000, 0, 5000, true},
        {"a file that grew: not past the known length", 20000, 9000, 1, 8192, false},
        {"a file that grew: its last window", 20000, 9000, 5, 808, true},
    };
    for (const load_case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string bytes = numbered(k.file_size);
        opened f(bytes);
        file_window w;
        w.attach(f.handle);
        EXPECT_EQ(w.load_at(k.first_block, k.length), 0);
        const int64_t first = std::max<int64_t>(k.first_block, 1);
        EXPECT_EQ(w.block(), first);
        EXPECT_EQ(w.count(), k.count);
        EXPECT_EQ(w.at_eof(), k.at_eof);
        EXPECT_EQ(w.avail(), k.count) << "no margin unless it is on";
        const size_t start = static_cast<size_t>(file_window::byte_at(first, 0) - 1);
        EXPECT_EQ(held(w), bytes.substr(std::min(start, bytes.size()), k.count));
        EXPECT_EQ(w.at(-1), 0);
        EXPECT_EQ(w.at(w.count()), 0) << "nothing past the data, whatever is in the buffer";
    }
}

// The bytes a shorter file no longer has are NULs, and the next load starts
// where the data ended, not where the read stopped.
TEST(FileWindow, ShrunkFileReadsAsNulsAndTheNextLoadGoesOn) {
    const std::string bytes = numbered(10000);
    opened f(bytes);
    file_window w;
    w.attach(f.handle);
    EXPECT_EQ(w.load_at(1, 30000), 0);
    EXPECT_EQ(held(w), bytes.substr(0, 8192));
    EXPECT_EQ(w.load_next(30000), 0);
    EXPECT_EQ(w.block(), 5);
    EXPECT_EQ(w.offset(), 0);
    EXPECT_EQ(held(w), bytes.substr(8192) + std::string(8192 - 1808, '\0'));
    EXPECT_FALSE(w.at_eof());
    EXPECT_EQ(w.load_next(30000), 0);
    EXPECT_EQ(w.block(), 9);
    EXPECT_EQ(w.count(), 8192u);
    EXPECT_EQ(held(w), std::string(8192, '\0')) << "read from byte 16385 on, all gone";
    EXPECT_EQ(w.load_next(30000), 0);
    EXPECT_EQ(w.block(), 13);
    EXPECT_EQ(w.count(), 30000u - 24576u);
    EXPECT_TRUE(w.at_eof());
    // At the end, the block number stops at the file's last block.
    EXPECT_EQ(w.load_next(30000), 0);
    EXPECT_EQ(w.block(), 15);
    EXPECT_EQ(w.count(), 0u);
}

TEST(FileWindow, PlacesAndTheBytesHeld) {
    const std::string bytes = numbered(10000);
    opened f(bytes);
    file_window w;
    w.attach(f.handle);
    EXPECT_FALSE(w.holds(1)) << "nothing before the first load";
    w.load_at(2, 10000); // bytes 2049 .. 10000, the file's end
    struct place_case {
        int64_t byte;
        bool held;
    };
    for (const place_case k :
         {place_case{2048, false}, {2049, true}, {10000, true}, {10001, true}}) {
        SCOPED_TRACE(k.byte);
        EXPECT_EQ(w.holds(k.byte), k.held);
        if (!k.held) continue;
        w.go_to(k.byte);
        EXPECT_EQ(w.byte(), k.byte);
        EXPECT_EQ(w.offset(), k.byte - 2049);
        EXPECT_FALSE(w.past_data()) << "the data ends the file";
        if (k.byte <= 10000) {
            EXPECT_EQ(w.at(w.offset()), static_cast<uint8_t>(bytes[k.byte - 1]));
        }
    }
    w.load_at(1, 10000); // bytes 1 .. 8192; the file goes on
    EXPECT_TRUE(w.holds(8192));
    EXPECT_FALSE(w.holds(8193));
    w.go_to(8193);
    EXPECT_TRUE(w.past_data());
    // Byte numbers and places agree at block edges.
    for (int64_t byte : {1, 2048, 2049, 8192, 8193}) {
        SCOPED_TRACE(byte);
        const int64_t blk = file_window::block_of(byte);
        EXPECT_EQ(file_window::byte_at(blk, file_window::offset_of(byte, blk)), byte);
        EXPECT_TRUE((blk - 1) * 2048 < byte && byte <= blk * 2048);
    }
    EXPECT_EQ(file_window::blocks_in(0), 0);
    EXPECT_EQ(file_window::blocks_in(2048), 1);
    EXPECT_EQ(file_window::blocks_in(2049), 2);
}

TEST(FileWindow, RewindReadsTheFileFromItsStart) {
    const std::string bytes = numbered(20000);
    opened f(bytes);
    file_window w;
    w.attach(f.handle);
    w.load_at(5, 20000);
    w.rewind();
    EXPECT_EQ(w.block(), 0);
    EXPECT_EQ(w.load_next(20000), 0);
    EXPECT_EQ(held(w), bytes.substr(0, 8192));
}

// The loads read at their place: another user of the handle may leave its
// position anywhere, and the loads move it nowhere.
TEST(FileWindow, LoadsNeitherUseNorMoveTheHandlesPosition) {
    const std::string bytes = numbered(20000);
    opened f(bytes);
    file_window w;
    w.attach(f.handle);
    ASSERT_EQ(dos::lseek(f.handle, 777, SEEK_SET), 777);
    EXPECT_EQ(w.load_next(20000), 0);
    EXPECT_EQ(held(w), bytes.substr(0, 8192)) << "the first load reads the file's start";
    dos::lseek(f.handle, 15000, SEEK_SET);
    EXPECT_EQ(w.load_next(20000), 0);
    EXPECT_EQ(held(w), bytes.substr(8192, 8192)) << "on from where the data ended";
    w.load_at(2, 20000);
    EXPECT_EQ(held(w), bytes.substr(2048, 8192));
    EXPECT_EQ(w.load_next(20000), 0);
    EXPECT_EQ(held(w), bytes.substr(10240, 8192));
    w.rewind();
    EXPECT_EQ(w.load_next(20000), 0);
    EXPECT_EQ(held(w), bytes.substr(0, 8192));
    EXPECT_EQ(dos::tell(f.handle), 15000);
}

// A load whose read fails at the device tells the critical-error handler
// once, returns the device's code, and holds NULs for what it could not
// read; the window's quiet reads (the margin) tell nothing.
TEST(FileWindow, ReadFaultIsToldOnceAndReadsAsNuls) {
    static int told;
    told = 0;
    dos::harderr([](unsigned, unsigned errcode, unsigned*) {
        ++told;
        EXPECT_EQ(errcode & 0xFF, 11u) << "a read fault";
    });
    const std::string bytes = numbered(20000);
    opened f(bytes);
    file_window w;
    w.attach(f.handle);
    w.set_margin(true, 20000);
    dos::fault_seam::arm(dos::fault_seam::on_read, f.handle, EIO);
    EXPECT_EQ(w.load_at(2, 20000), dos::e_read_fault);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(w.count(), 8192u);
    EXPECT_EQ(held(w), std::string(8192, '\0'));
    dos::fault_seam::arm(dos::fault_seam::on_read, f.handle, EIO);
    EXPECT_EQ(w.avail(), 8192u + file_window::margin_size);
    EXPECT_EQ(w.data()[8192], 0) << "the margin that cannot be read is NULs";
    EXPECT_EQ(told, 1);
    EXPECT_EQ(w.load_next(20000), 0);
    EXPECT_EQ(held(w), bytes.substr(10240, 8192)) << "the next load goes on";
    dos::harderr(nullptr);
    dos::fault_seam::clear();
}

TEST(FileWindow, WithoutAFileNothingIsRead) {
    file_window w;
    w.attach(-1);
    EXPECT_EQ(w.load_at(3, 5000), file_window::no_file);
    EXPECT_EQ(w.count(), 0u);
    EXPECT_TRUE(w.at_eof());
    EXPECT_EQ(w.load_next(5000), file_window::no_file);
}

// The UTF-8 mode's margin completes a character that crosses the data's
// end, within the file; the carry says how many first bytes end one begun
// before the window.
TEST(FileWindow, MarginAndCarry) {
    std::string bytes = numbered(8192 + 2048 + 100);
    const std::string euro = "\xE2\x82\xAC";
    bytes.replace(8190, 3, euro); // crosses the first window's end
    bytes.replace(2046, 3, euro); // crosses into block 2
    opened f(bytes);
    const int64_t length = static_cast<int64_t>(bytes.size());
    file_window w;
    w.attach(f.handle);
    w.load_at(1, length);
    EXPECT_EQ(w.avail(), w.count());
    w.set_margin(true, length);
    EXPECT_EQ(w.avail_past(100), w.count()) << "no character before byte 100 reaches the margin";
    ASSERT_EQ(w.avail_past(8190), w.count() + 3u) << "the euro sign does";
    ASSERT_EQ(w.avail(), w.count() + 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data()) + 8190, 3), euro);
    EXPECT_EQ(w.carry(engine::display_rule::of(true)), 0) << "block 1 follows nothing";
    w.load_at(2, length);
    EXPECT_EQ(w.avail(), w.count() + 3u) << "each load reads it while it is on";
    EXPECT_EQ(w.carry(engine::display_rule::of(true)), 1) << "the euro sign's last byte";
    // The load's one read holds the margin and the bytes before the data: a
    // read that would fail now is not made.
    w.load_at(1, length);
    dos::fault_seam::arm(dos::fault_seam::on_read, f.handle, EIO);
    ASSERT_EQ(w.avail(), w.count() + 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data()) + 8190, 3), euro);
    dos::fault_seam::clear();
    w.load_at(2, length);
    dos::fault_seam::arm(dos::fault_seam::on_read, f.handle, EIO);
    EXPECT_EQ(w.carry(engine::display_rule::of(true)), 1);
    dos::fault_seam::clear();
    // Data held from before the mode: the bytes before it are read.
    w.set_margin(false, length);
    w.load_at(2, length);
    w.set_margin(true, length);
    EXPECT_EQ(w.carry(engine::display_rule::of(true)), 1);
    w.load_at(4, length);
    EXPECT_EQ(w.carry(engine::display_rule::of(true)), 0);
    EXPECT_EQ(w.avail(), w.count()) << "the data ends the file: no margin";
    w.set_margin(false, length);
    w.load_at(1, length);
    EXPECT_EQ(w.avail(), w.count());
}

} // namespace
