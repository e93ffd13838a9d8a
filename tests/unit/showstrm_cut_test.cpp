// A viewed file cut short (a log rotated by copy and truncate, a file written
// afresh) is viewed afresh: once the viewer has looked, its screen, index and
// totals are those of a fresh open of the same bytes after the same move; the
// status row says "file truncated" for a moment. A file grown past what the
// index can hold is told too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"
#include "screen_check.h"
#include "showstrm_probe.h"
#include "viewer/file_cut.h"

namespace {

std::string lines(int first, int last, const char* word = "line") {
    std::string s;
    for (int i = first; i <= last; ++i) s += std::string(word) + " " + std::to_string(i) + "\n";
    return s;
}

// One round of the program's wait and the main loop's turn.
void let_it_follow(viewed& f) {
    dos::delay(200); // the screen follows a changing file at most this often
    dos::wait_input(0);
    f.v->follow_growth();
}

// The moment of the notice passes; the wait shows the status row again.
void let_the_moment_pass() {
    dos::delay(viewer::file_cut::notice_ms);
    dos::wait_input(0);
}

bool status_says(const std::string& text) {
    return memplat::row_text(2).find(text) != std::string::npos;
}

struct view {
    bool utf8 = false;
    bool hex = false;
    int pages = 0;       // PgDn presses after the first page
    bool at_end = false; // then End
};

void make_moves(showstrm& v, const view& how) {
    if (how.utf8) v.set_utf8(true);
    v.gotostart();
    if (how.hex) v.hexmode();
    for (int i = 0; i < how.pages; ++i) v.aheadscreen();
    if (how.at_end) v.gotoend();
}

struct change {
    std::string bytes;
    bool append; // else the file is written afresh with them
};

TEST(ShowstrmCut, ViewedAfreshAsAFreshOpenWouldShowIt) {
    const std::string log = lines(1, 1000);
    const std::string utf8_log = lines(1, 300, "ligne \xC3\xA9t\xC3\xA9 \xE5\xAD\x97\t");
    const struct {
        const char* what;
        std::string before;
        view how;
        std::vector<change> changes; // the viewer looks after each
        bool started_at_end;         // the page after the cut: at the end (End), else the start
    } cases[] = {
        {"a log rotated at its end, then written to",
         log,
         {false, false, 0, true},
         {{"", false}, {lines(1, 3000, "new"), true}},
         true},
        {"cut and grown past its old length before the viewer looks",
         log,
         {false, false, 0, true},
         {{lines(1, 3000, "new"), false}},
         true},
        {"cut to nothing on its first page", log, {}, {{"", false}}, false},
        {"cut shorter after a few pages",
         log,
         {false, false, 3, false},
         {{log.substr(0, 500), false}},
         false},
        {"written afresh at the same length",
         log,
         {false, false, 0, true},
         {{std::string(log.size() - 1, 'x') + "\n", false}},
         true},
        {"rotated while the hex page shows its end",
         log,
         {false, true, 0, true},
         {{"", false}, {lines(1, 500, "hex"), true}},
         true},
        {"UTF-8 text rotated at its end",
         utf8_log,
         {true, false, 0, true},
         {{"", false}, {lines(1, 700, "\xE5\xAD\x97\xE5\xAD\x97 wide"), true}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memplat::reset();
        std::string bytes = c.before;
        std::vector<dos::cell> after;
        {
            viewed f(c.before);
            make_moves(*f.v, c.how);
            for (size_t k = 0; k < c.changes.size(); ++k) {
                const change& ch = c.changes[k];
                bytes = ch.append ? bytes + ch.bytes : ch.bytes;
                if (ch.append)
                    f.file.append(ch.bytes);
                else
                    f.file.replace(ch.bytes);
                let_it_follow(f);
                if (k == 0) {
                    EXPECT_TRUE(status_says("file truncated")) << memplat::row_text(2);
                }
            }
            let_the_moment_pass();
            EXPECT_FALSE(status_says("file truncated"));
            EXPECT_EQ(f.v->length(), static_cast<int64_t>(bytes.size()));
            if (!c.how.utf8) {
                const std::vector<rule_state> want = reference_index(bytes);
                EXPECT_EQ(f.v->total_lines(), want.back().line);
                auto p = f.probe();
                ASSERT_EQ(p.block_count() + 1, static_cast<int64_t>(want.size()));
                for (size_t b = 0; b < want.size(); ++b) {
                    ASSERT_EQ(p.index_line(static_cast<int64_t>(b)), want[b].line) << b;
                    ASSERT_EQ(p.index_column(static_cast<int64_t>(b)), want[b].column) << b;
                }
            }
            after = testscreen::snapshot();
        }
        view fresh = c.how;
        fresh.pages = 0;
        fresh.at_end = c.started_at_end;
        viewed g(bytes);
        make_moves(*g.v, fresh);
        const std::vector<dos::cell> want = testscreen::snapshot();
        EXPECT_EQ(testscreen::first_difference(after, want), "") << memplat::screen_text();
    }
}

// The notice goes with the first event after it: a page drawn, the file's
// next growth, or its moment passing in the wait.
TEST(ShowstrmCut, TheNoticeGoesWithTheNextEvent) {
    const struct {
        const char* what;
        void (*event)(viewed& f);
    } cases[] = {
        {"a page", [](viewed& f) { f.v->gotostart(); }},
        {"a growth",
         [](viewed& f) {
             f.file.append("more\n");
             let_it_follow(f);
         }},
        {"its moment", [](viewed&) { let_the_moment_pass(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memplat::reset();
        viewed f(lines(1, 50));
        f.v->gotostart();
        f.file.replace(lines(1, 3, "after"));
        let_it_follow(f);
        ASSERT_TRUE(status_says("file truncated")) << memplat::row_text(2);
        EXPECT_EQ(memplat::row_text(3).substr(0, 8), "after 1 ");
        // A change that brings nothing new (the same bytes written again, a
        // writer closing the file) is no event.
        f.file.replace(lines(1, 3, "after"));
        let_it_follow(f);
        EXPECT_TRUE(status_says("file truncated")) << memplat::row_text(2);
        c.event(f);
        EXPECT_FALSE(status_says("file truncated"));
        EXPECT_TRUE(status_says("Lines=")) << memplat::row_text(2);
    }
}

// A file grown past what the index can hold stays as it was seen, and the
// status row says why; growth it can hold is followed again.
TEST(ShowstrmCut, AFileGrownPastWhatTheIndexHolds) {
    memplat::reset();
    const std::string first = lines(1, 100);
    viewed f(first);
    f.v->gotostart();
    auto p = f.probe();
    p.cap_index(p.block_count() + 3); // one more block, no more
    f.file.append(std::string(3 * 2048, 'x'));
    let_it_follow(f);
    EXPECT_EQ(f.v->length(), static_cast<int64_t>(first.size())) << "the file as it was seen";
    EXPECT_TRUE(status_says("too large to follow")) << memplat::row_text(2);
    EXPECT_EQ(memplat::row_text(3).substr(0, 7), "line 1 ");
    f.v->aheadscreen();
    EXPECT_TRUE(status_says("too large to follow")) << "it stays said";

    // What the index cannot hold goes again: the file, as the viewer saw it,
    // has only grown by what the index can hold.
    f.file.replace(first + "one more\n");
    let_it_follow(f);
    EXPECT_FALSE(status_says("too large to follow")) << memplat::row_text(2);
    EXPECT_TRUE(status_says("Lines=102 ")) << memplat::row_text(2);
}

} // namespace
