// The display-line kernels against a plain byte-by-byte reference, on every
// instruction set this processor runs.
#include <gtest/gtest.h>

#include "tests/unit/scan_test_data.h"
#include "text/line_scan.h"

namespace {

using engine::scan_isa;
using scan_test::bytes_kind;

// The rule as the viewer states it, one byte at a time.
struct reference_result {
    int64_t breaks = 0;
    int column = 0;
};
reference_result reference_count(const std::string& s, int width, int column) {
    reference_result r;
    r.column = column;
    for (unsigned char b : s) {
        if (b == '\n') {
            ++r.breaks, r.column = 0;
            continue;
        }
        if (b == '\r') continue;
        r.column += b == '\t' ? 8 - r.column % 8 : 1;
        if (r.column >= width) ++r.breaks, r.column = 0;
    }
    return r;
}

TEST(LineScan, ReferenceFollowsTheRule) {
    struct row {
        std::string text;
        int column;
        int64_t breaks;
        int column_after;
    };
    const row rows[] = {
        {"", 0, 0, 0},
        {"abc", 0, 0, 3},
        {"abc\n", 0, 1, 0},
        {std::string(200, 'x'), 0, 2, 40},
        {std::string(80, 'x') + "\r\n", 0, 2, 0}, // a full row, then an empty one
        {"\t", 0, 0, 8},
        {"\t", 72, 1, 0},  // a TAB in column 73 ends the line
        {"\t", 79, 1, 0},  // and in column 80
        {"\t", 71, 0, 72}, // one column earlier it does not
        {"ab\rcd\r", 0, 0, 4},
        {std::string(100, 'y') + "\r" + std::string(100, 'y'), 0, 2, 40}, // CR alone: one line
    };
    for (const row& r : rows) {
        reference_result got = reference_count(r.text, 80, r.column);
        EXPECT_EQ(got.breaks, r.breaks) << r.text.size() << " bytes from column " << r.column;
        EXPECT_EQ(got.column, r.column_after) << r.text.size() << " bytes from column " << r.column;
    }
}

// Random bytes of every kind, every length up to a few KB, any start column;
// the bytes end at an unreadable page and are followed by junk the kernels
// must not look at.
TEST(LineScan, CountMatchesReference) {
    std::mt19937 rng(7);
    scan_test::guarded_bytes mem(8192);
    scan_test::for_each_isa_and_kind(300, [&](scan_isa isa, bytes_kind kind, int round) {
        size_t n = round < 150 ? round : rng() % 4000;
        std::string s = scan_test::random_bytes(rng, kind, n);
        const uint8_t* p =
            mem.place(s + scan_test::random_bytes(rng, bytes_kind::specials, rng() % 70));
        // Multiples of 8 at least a chunk wide go by columns, other widths by
        // runs, narrow ones byte by byte.
        const int widths[] = {80, 80, 80, 64, 72, 120, 65, 100, 1, 7, 8, 33};
        int width = widths[rng() % 12];
        int column = static_cast<int>(rng() % width);
        reference_result want = reference_count(s, width, column);
        int got_column = column;
        int64_t got = engine::count_breaks_isa(isa, p, n, width, &got_column);
        ASSERT_EQ(got, want.breaks) << n << " bytes, width " << width << ", column " << column;
        ASSERT_EQ(got_column, want.column) << n << " bytes, width " << width;
    });
}

// The index pass calls the kernel once per 2048-byte block, carrying the
// column across; the best kernel must give the whole file's count.
TEST(LineScan, BlocksCarryTheColumn) {
    std::mt19937 rng(11);
    std::string s = scan_test::random_bytes(rng, bytes_kind::text, 5 * 2048 + 77);
    int column = 0;
    int64_t breaks = 0;
    for (size_t at = 0; at < s.size(); at += 2048)
        breaks += engine::count_breaks(reinterpret_cast<const uint8_t*>(s.data()) + at,
                                       std::min<size_t>(2048, s.size() - at), 80, &column);
    reference_result want = reference_count(s, 80, 0);
    EXPECT_EQ(breaks, want.breaks);
    EXPECT_EQ(column, want.column);
}

TEST(LineScan, SkipStopsAfterTheWantedBreak) {
    std::mt19937 rng(5);
    scan_test::guarded_bytes mem(8192);
    scan_test::for_each_isa_and_kind(300, [&](scan_isa isa, bytes_kind kind, int round) {
        size_t n = rng() % 3000;
        std::string s = scan_test::random_bytes(rng, kind, n);
        const uint8_t* p = mem.place(s + scan_test::random_bytes(rng, bytes_kind::specials, 64));
        const int widths[] = {80, 80, 80, 100, 8};
        int width = widths[round % 5];
        int column = static_cast<int>(rng() % width);
        int64_t total = reference_count(s, width, column).breaks;
        int64_t wanted = static_cast<int64_t>(rng() % (total + 3)) - 1; // -1 to beyond
        // Reference: consume bytes until the wanted break has happened.
        size_t want_used = 0;
        int64_t want_left = wanted;
        reference_result state{0, column};
        while (want_left > 0 && want_used < n) {
            state = reference_count(s.substr(want_used, 1), width, state.column);
            ++want_used;
            want_left -= state.breaks;
        }
        int got_column = column;
        int64_t got_left = wanted;
        size_t got_used = engine::skip_breaks_isa(isa, p, n, width, &got_column, &got_left);
        ASSERT_EQ(got_used, want_used) << "wanted " << wanted << " of " << total;
        ASSERT_EQ(got_left, want_left);
        ASSERT_EQ(got_column, state.column);
    });
}

} // namespace
