// The count of a file's new bytes on from its last final index entry: after
// every growth, in budgets that stop it part way, the entries equal those of
// a pass over the whole file, by either rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/critical.h"
#include "platform/fault_seam.h"
#include "showstrm_probe.h"
#include "tests/unit/utf8_reference.h"
#include "text/tail_count.h"

namespace {

constexpr int64_t block = engine::tail_count::block_size;

std::vector<rule_state> want_index(const std::string& bytes, bool utf8) {
    if (!utf8) return reference_index(bytes);
    std::vector<rule_state> want;
    for (const utf8_reference::entry& e : utf8_reference::index(bytes))
        want.push_back({e.line, e.column});
    return want;
}

// Entries 0 .. blocks + 1 (the one after the last repeats it).
void expect_index(const engine::line_table& table, const std::string& bytes, bool utf8) {
    const std::vector<rule_state> want = want_index(bytes, utf8);
    const int64_t blocks = static_cast<int64_t>(want.size()) - 1;
    for (int64_t b = 0; b <= blocks + 1; ++b) {
        const rule_state& w = want[static_cast<size_t>(std::min(b, blocks))];
        ASSERT_EQ(table.line(b), w.line) << "entry " << b;
        ASSERT_EQ(table.column(b), w.column) << "entry " << b;
    }
}

std::string text(std::mt19937& rng, bool utf8, size_t n) {
    if (utf8) return utf8_reference::random_text(rng, utf8_reference::text_kind::any, n);
    static const char alphabet[] = "\t\r\nabcdefgh      ";
    std::string s(n, ' ');
    for (char& c : s) c = alphabet[rng() % (sizeof alphabet - 1)];
    // Now and then a line longer than a row, or than a block.
    if (n > 5000 && rng() % 2) s.replace(n / 3, 3000, 3000, 'w');
    return s;
}

struct growth_case {
    const char* what;
    bool utf8;
    bool counted_first;        // the first bytes are the pass's, not the tail's
    std::vector<size_t> steps; // random text of these sizes
    int64_t budget;
    std::vector<std::string> pieces = {}; // or these bytes
};

TEST(TailCount, EntriesAsAPassOverTheWholeFile) {
    const int64_t one_read = engine::tail_count::read_size;
    const growth_case cases[] = {
        {"a stream from nothing", false, false, {1, 2046, 1, 2048, 5000, 333, 7}, one_read},
        {"after a pass, in small steps", false, true, {3000, 1, 1, 1, 2045, 2048, 1}, one_read},
        {"many reads at once", false, true, {5000, 900000, 17}, 64 * one_read},
        {"a budget of one read", false, false, {700000, 1}, 1},
        {"UTF-8, a stream from nothing", true, false, {1, 2046, 1, 2, 3, 2048, 5000, 9}, one_read},
        {"UTF-8, after a pass", true, true, {6000, 1, 1, 1, 1, 2044, 4100}, one_read},
        {"UTF-8, a budget of one read", true, false, {600000, 3}, 1},
        // A wide character cut at the pass's end, and one at a growth's.
        {"UTF-8, a character completed after the pass",
         true,
         true,
         {},
         one_read,
         {std::string(2047, 'a') + "\xE4", "\xB8\xAD tail\n" + std::string(2040, 'b') + "\xE4\xB8",
          "\xAD", "\n"}},
    };
    for (const growth_case& k : cases) {
        SCOPED_TRACE(k.what);
        std::mt19937 rng(11);
        std::string bytes;
        temp_file f("");
        const int fd = ::open(f.path().c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        engine::line_table table;
        ASSERT_TRUE(table.reset(2));
        table.set(0, 1, 0);
        engine::tail_count tail;
        tail.start(fd, 0, 80, engine::display_rule::of(k.utf8), &table);
        const size_t steps = k.pieces.empty() ? k.steps.size() : k.pieces.size();
        for (size_t i = 0; i < steps; ++i) {
            SCOPED_TRACE(i);
            const int64_t old_length = static_cast<int64_t>(bytes.size());
            const std::string more = k.pieces.empty() ? text(rng, k.utf8, k.steps[i]) : k.pieces[i];
            bytes += more;
            f.append(more);
            const int64_t length = static_cast<int64_t>(bytes.size());
            ASSERT_TRUE(table.grow(length / block + 3));
            if (i == 0 && k.counted_first) {
                // As the pass leaves it: every entry of the first bytes set.
                const std::vector<rule_state> first = want_index(bytes, k.utf8);
                for (size_t b = 0; b < first.size(); ++b)
                    table.set(static_cast<int64_t>(b), first[b].line, first[b].column);
                table.set(static_cast<int64_t>(first.size()), first.back().line,
                          first.back().column);
                tail.start(fd, length, 80, engine::display_rule::of(k.utf8), &table);
                ASSERT_TRUE(tail.covers(length));
                continue;
            }
            tail.grown(old_length);
            int calls = 0;
            while (!tail.count(length, k.budget)) ASSERT_LT(++calls, 1000);
            EXPECT_TRUE(tail.covers(length));
            ASSERT_NO_FATAL_FAILURE(expect_index(table, bytes, k.utf8));
            EXPECT_EQ(tail.take_error(), 0);
        }
        ::close(fd);
    }
}

// A failed read counts its bytes as NULs and is kept for the caller to
// tell, once; the count itself tells nobody.
TEST(TailCount, AReadFaultIsKeptNotTold) {
    static int told;
    told = 0;
    dos::harderr([](unsigned, unsigned, unsigned*) { ++told; });
    const std::string bytes = std::string(3000, 'a') + "\n" + std::string(6000, 'b') + "\n";
    temp_file f(bytes);
    const int fd = ::open(f.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    engine::line_table table;
    ASSERT_TRUE(table.reset(bytes.size() / block + 3));
    table.set(0, 1, 0);
    engine::tail_count tail;
    tail.start(fd, 0, 80, engine::display_rule{}, &table);
    dos::fault_seam::arm_at(dos::fault_seam::on_read, fd, EIO, 10);
    EXPECT_TRUE(tail.count(static_cast<int64_t>(bytes.size()), 1));
    EXPECT_EQ(tail.take_error(), dos::e_read_fault);
    EXPECT_EQ(tail.take_error(), 0) << "taken once";
    EXPECT_EQ(told, 0);
    // The read that failed was the whole file's: all of it reads as NULs.
    ASSERT_NO_FATAL_FAILURE(expect_index(table, std::string(bytes.size(), '\0'), false));
    dos::harderr(nullptr);
    dos::fault_seam::clear();
    ::close(fd);
}

} // namespace
