// The file search as a job on several threads: the first occurrence in file
// order wins whatever part finds it, a stop ends it at once, and a failed
// read in the middle ends it where the data ended, as a one-thread scan does.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "naive_search.h"
#include "platform/critical.h"
#include "platform/files.h"
#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"
#include "text/file_search.h"

namespace {

// Every part searched by the workers: start() searches none itself.
engine::file_search_options split(int threads, int64_t part, unsigned read) {
    engine::file_search_options how;
    how.first_bytes = 0;
    how.threads = threads;
    how.part_bytes = part;
    how.read_bytes = read;
    return how;
}

// Runs one search to its end and returns the zero-based place of the first hit, or -1. Tests pass
// the same job again, so nothing of the last search may show in the next. finish() comes before
// result(), since until then a part may still turn up an earlier hit.
int64_t run(engine::file_search& job, int handle, int64_t from, int64_t end,
            const std::string& text, bool any_case, const engine::file_search_options& how) {
    job.start(handle, from, end, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
              any_case, how);
    job.finish();
    EXPECT_TRUE(job.done());
    EXPECT_FALSE(job.stopped());
    return job.result();
}

// Parts of 64 start positions, read 16 bytes at a time.
constexpr int64_t part = 64;

// Filler that shares no character with the texts searched for, so a hit can only come from what a
// test plants.
std::string dots(size_t n) {
    return std::string(n, '.');
}

// Overwrites in place, so the length and the other places stay as they were as long as the text
// fits: 994 + 6 ends exactly at 1000. Nested calls plant several texts, the innermost first.
std::string with(std::string bytes, size_t at, const std::string& text) {
    return bytes.replace(at, text.size(), text);
}

// A part owns the start positions in it, not the bytes of a match. With parts of 64, the needle at
// 3 * 64 - 2 = 190 starts in part 2 and runs to 195, so the search of part 2 has to look past 191.
// In the last case aaab stands at 125 and the hit aab at 126, across 128: a matcher that gives up
// the whole partial match at 125 misses it.
TEST(FileSearch, TheFirstOccurrenceInFileOrderWhicheverPartFindsIt) {
    struct search_case {
        const char* name;
        std::string bytes;
        std::string text;
        bool any_case;
    } cases[] = {
        {"in the first part", with(dots(1000), 5, "needle"), "needle", false},
        {"across a part boundary", with(dots(1000), part * 3 - 2, "needle"), "needle", false},
        {"one byte before a boundary", with(dots(1000), part * 5 - 1, "needle"), "needle", false},
        {"at a boundary", with(dots(1000), part * 5, "needle"), "needle", false},
        {"in the last byte", with(dots(1000), 999, "n"), "n", false},
        {"ending with the last byte", with(dots(1000), 994, "needle"), "needle", false},
        {"several hits in several parts: the first wins",
         with(with(with(dots(1000), 900, "needle"), 700, "needle"), 2 * part + 30, "needle"),
         "needle", false},
        {"a later part's hit and an earlier one across its boundary",
         with(with(dots(1000), part * 4 + 5, "abc"), part * 4 - 2, "abc"), "abc", false},
        {"none", dots(1000), "needle", false},
        {"a text longer than a part", with(dots(1000), 500, std::string(150, 'x')),
         std::string(150, 'x'), false},
        {"any case", with(with(dots(1000), 800, "NeEdLe"), 300, "needlf"), "needle", true},
        {"exact case passes the other case over",
         with(with(dots(1000), 800, "needle"), 300, "NEEDLE"), "needle", false},
        {"within a partial match", with(dots(1000), part * 2 - 3, "aaab"), "aab", false},
    };
    for (const search_case& k : cases) {
        opened f(k.bytes);
        const int64_t n = static_cast<int64_t>(k.bytes.size());
        // Starting at 301 leaves early hits behind: the needle at 5 is then no hit, and among 158,
        // 700 and 900 the answer changes from 158 to 700.
        for (const int64_t from : {int64_t{0}, int64_t{1}, int64_t{301}}) {
            const int64_t want = naive_search::find(k.bytes, static_cast<size_t>(from),
                                                    k.bytes.size(), k.text, k.any_case);
            for (const int threads : {1, 2, 4}) {
                SCOPED_TRACE(std::string(k.name) + ", from " + std::to_string(from) + ", " +
                             std::to_string(threads) + " threads");
                engine::file_search job;
                // Again and again: the workers race differently each time.
                for (int round = 0; round < 20; ++round)
                    ASSERT_EQ(
                        run(job, f.handle, from, n, k.text, k.any_case, split(threads, part, 16)),
                        want);
                EXPECT_EQ(job.read_error(), 0);
                int status = -1;
                EXPECT_EQ(engine::find_in_file(f.handle, from, n,
                                               reinterpret_cast<const uint8_t*>(k.text.data()),
                                               k.text.size(), k.any_case, &status),
                          want)
                    << "as the one-part search";
                EXPECT_EQ(status, 0);
            }
        }
    }
}

// A later part finds its hit first: part 3, whose hit runs on into part 4,
// is held until part 4's hit has decided the search; the earlier hit, found
// last, still wins.
TEST(FileSearch, AnEarlierHitFoundLaterStillWins) {
    // 254 starts in part 3 (192 to 255) and its match ends at 256 in part 4; the match at 261 lies
    // wholly in part 4.
    const int64_t earlier = part * 4 - 2, later = part * 4 + 5;
    const std::string bytes = with(with(dots(1000), later, "abc"), earlier, "abc");
    opened f(bytes);
    // Declared before the job, so it outlives it: the options carry just its address.
    engine::file_search_hook hold(3);
    // Two threads are needed: one is held in part 3 while the other goes on to part 4.
    engine::file_search_options how = split(2, part, 16);
    how.hook = &hold;
    engine::file_search job;
    job.start(f.handle, 0, static_cast<int64_t>(bytes.size()),
              reinterpret_cast<const uint8_t*>("abc"), 3, false, how);
    while (hold.deciding_part() != 4) ::usleep(1000);
    EXPECT_FALSE(job.done()) << "part 3 is still to be searched";
    // The release has to come before finish(), which waits for the held part as well.
    hold.release();
    job.finish();
    EXPECT_EQ(job.result(), earlier);
    EXPECT_EQ(hold.deciding_part(), 3);
}

TEST(FileSearch, EndsAtTheGivenEndAndLeavesThePositionAlone) {
    const std::string bytes = with(dots(1000), 600, "needle");
    opened f(bytes);
    ASSERT_EQ(dos::lseek(f.handle, 17, SEEK_SET), 17);
    engine::file_search job;
    // The end is exclusive: the needle covers 600 to 605, so 606 takes it in and 605 cuts off its
    // last byte.
    EXPECT_EQ(run(job, f.handle, 0, 606, "needle", false, split(2, part, 16)), 600);
    EXPECT_EQ(run(job, f.handle, 0, 605, "needle", false, split(2, part, 16)), -1);
    // One past its first letter, the rest of the needle is no match, and the whole range of 1000 -
    // 601 = 399 bytes is gone through.
    EXPECT_EQ(run(job, f.handle, 601, 1000, "needle", false, split(2, part, 16)), -1);
    EXPECT_EQ(job.total(), 399);
    EXPECT_EQ(job.bytes_done(), 399);
    // A length past the data: the data's end ends the search, with no error.
    EXPECT_EQ(run(job, f.handle, 0, 5000, "needle", false, split(2, part, 16)), 600);
    EXPECT_EQ(run(job, f.handle, 601, 5000, "needle", false, split(2, part, 16)), -1);
    EXPECT_EQ(job.read_error(), 0);
    // Set even without an error: it tells where the data ended, not just where a read failed.
    EXPECT_EQ(job.read_error_at(), 1000);
    EXPECT_EQ(dos::tell(f.handle), 17);
    EXPECT_EQ(run(job, -1, 0, 1000, "needle", false, split(2, part, 16)), -1) << "no file";
    // Two bytes cannot hold a text of six, so there is no place to start at.
    EXPECT_EQ(run(job, f.handle, 998, 1000, "needle", false, split(2, part, 16)), -1);
}

TEST(FileSearch, StopEndsABigSearchAtOnce) {
    temp_file sparse("");
    const int64_t size = int64_t{64} << 30; // holes: reading them costs no disk
    {
        // The empty file is extended without writing. Holes read as zero bytes, so no needle can
        // end the search before the stop does.
        int fd = ::open(sparse.path().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    int handle = -1;
    ASSERT_EQ(dos::_dos_open(sparse.path().c_str(), dos::O_READ, &handle), 0);
    engine::file_search job;
    const std::string text = "needle";
    // 64 GiB in parts of 8 MiB is 8192 parts, so plenty is left to search when the first progress
    // is seen.
    job.start(handle, 0, size, reinterpret_cast<const uint8_t*>(text.data()), text.size(), false,
              split(2, 8 << 20, 256 << 10));
    while (job.bytes_done() == 0 && !job.done()) ::usleep(1000);
    EXPECT_FALSE(job.done());
    job.stop();
    EXPECT_TRUE(job.done());
    EXPECT_TRUE(job.stopped());
    EXPECT_EQ(job.result(), -1);
    EXPECT_EQ(job.read_error(), 0);
    EXPECT_LT(job.bytes_done(), size);
    job.stop(); // again: nothing happens
    EXPECT_TRUE(job.stopped());
    dos::close(handle);
}

int handled_faults = 0;
void count_fault(unsigned, unsigned, unsigned*) {
    ++handled_faults;
    dos::hardretn(0);
}

// A bad spot in the middle of part 2 (of parts of 1000 start positions, read
// 100 bytes at a time): the read that reaches it fails.
TEST(FileSearch, AReadFaultInAMiddlePartEndsTheSearchThere) {
    // Part 2 holds the starts 2000 to 2999. Its read of 2500 to 2599 covers the bad byte, so the
    // error is placed at 2500, not at 2550.
    constexpr int64_t bad = 2550;
    // The needle is planted at each of hits; want is the first one with no unread gap before it. A
    // worker may well find 3300 in part 3, but an earlier hit could lie in the unread bytes from
    // 2500 on, so the answer is -1.
    struct fault_case {
        const char* name;
        std::vector<int64_t> hits;
        int64_t want;
    } cases[] = {
        {"a hit in an earlier part wins", {1500, 3300}, 1500},
        {"a hit before the fault in its part wins", {2100}, 2100},
        {"hits only after the fault are not reached", {2700, 3300}, -1},
        {"no hit at all", {}, -1},
    };
    memplat::reset();
    dos::harderr(count_fault);
    for (const fault_case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string bytes = dots(4000);
        for (int64_t at : k.hits) bytes.replace(static_cast<size_t>(at), 6, "needle");
        opened f(bytes);
        for (int round = 0; round < 10; ++round) {
            dos::fault_seam::arm_at(dos::fault_seam::on_read, f.handle, EIO, bad);
            handled_faults = 0;
            engine::file_search job;
            EXPECT_EQ(run(job, f.handle, 0, 4000, "needle", false, split(2, 1000, 100)), k.want);
            EXPECT_EQ(handled_faults, 0) << "the workers never call the handler";
            if (k.want < 0) {
                EXPECT_EQ(job.read_error(), dos::e_read_fault);
                EXPECT_EQ(job.read_error_at(), 2500) << "the failed read's start";
            } else {
                // A hit before the bad spot hides the fault, even if a worker reading ahead has
                // run into it.
                EXPECT_EQ(job.read_error(), 0);
            }
            dos::fault_seam::clear();
            // The waiting form reports the fault on this thread.
            dos::fault_seam::arm_at(dos::fault_seam::on_read, f.handle, EIO, bad);
            int status = -1;
            EXPECT_EQ(engine::find_in_file(f.handle, 0, 4000,
                                           reinterpret_cast<const uint8_t*>("needle"), 6, false,
                                           &status, split(2, 1000, 100)),
                      k.want);
            EXPECT_EQ(status, k.want < 0 ? dos::e_read_fault : 0);
            // The count was still 0 after the job, so the 1 is the waiting form's own call.
            EXPECT_EQ(handled_faults, k.want < 0 ? 1 : 0);
            dos::fault_seam::clear();
        }
    }
    dos::harderr(nullptr);
}

} // namespace
