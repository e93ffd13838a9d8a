// Styled text in the viewer's UTF-8 mode: colours and overstrike on the page
// as attributes, taking no cells; the marked block and a text found show over
// them; the search finds the text as shown.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "page_walk.h"
#include "showstrm_probe.h"

namespace {

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

const std::string esc = "\x1b";

TEST(ShowstrmStyled, ColoursAndOverstrikeShowAsAttributes) {
    memplat::reset();
    const std::string line1 = esc + "[31mred" + esc + "[0m N\bNA\bAM\bME\bE _\bu";
    const std::string long_line = esc + "[1;32m" + std::string(85, 'g') + esc + "[0m";
    viewed f(line1 + "\n" + long_line + "\n" + esc + "[2J\n");
    f.v->set_utf8(true);
    EXPECT_EQ(f.v->gotostart(), 0);
    EXPECT_EQ(rtrim(memplat::row_utf8(3)), "red NAME u");
    EXPECT_EQ(rtrim(memplat::row_utf8(4)), std::string(80, 'g'));
    EXPECT_EQ(rtrim(memplat::row_utf8(5)), "ggggg");
    EXPECT_EQ(rtrim(memplat::row_utf8(6)), "\xe2\x86\x90[2J") << "other sequences show";
    EXPECT_EQ(f.v->total_lines(), 5);
    const std::vector<dos::cell> r3 = memplat::row_cells(3), r5 = memplat::row_cells(5);
    const int text = r3[3].attr; // the blank after "red"
    const int bg = text & 0x70;
    EXPECT_EQ(r3[0].attr, bg | 0x04) << "red";
    EXPECT_EQ(r3[2].attr, bg | 0x04);
    EXPECT_EQ(r3[4].attr, (text & 0x7F) | 0x08) << "bold by overstrike: bright";
    EXPECT_EQ(r3[9].attr & 0x0F, (bg >> 4) == 1 ? 0x03 : 0x01) << "underline";
    EXPECT_EQ(r5[0].attr, bg | 0x0A) << "a wrapped row keeps its line's colour";
    EXPECT_EQ(r5[5].attr, text) << "the tail is the text's";
}

// A line's colour holds in every row of it, however far before the window
// its sequence lies: on every page paged down to, and on a page placed at a
// byte deep in the line.
TEST(ShowstrmStyled, LongLinesKeepTheirColourAcrossWindows) {
    memplat::reset();
    const std::string bytes = esc + "[31m" + std::string(20000, 'r') + esc + "[0m plain\n" + esc +
                              "[1;32m" + std::string(12000, 'g') + "\nend\n";
    viewed f(bytes);
    f.v->set_utf8(true);
    auto p = f.probe();
    EXPECT_EQ(f.v->gotostart(), 0);
    const int bg = memplat::row_cells(3)[0].attr & 0x70;
    // The colour a row drawn from byte b (1-based) begins in, by the text.
    auto colour_at = [&](int64_t b) {
        const size_t i = static_cast<size_t>(b - 1);
        return bytes[i] == 'r' ? bg | 0x04 : bytes[i] == 'g' ? bg | 0x0A : -1;
    };
    int rows_checked = 0;
    for (int page = 0; page < 20; ++page) {
        for (int r = 0; r < 23; ++r) {
            const int want = colour_at(p.row_start(r));
            if (want < 0) continue;
            ASSERT_EQ(memplat::row_cells(3 + r)[0].attr, want)
                << "page " << page << " row " << r << " at byte " << p.row_start(r);
            ++rows_checked;
        }
        f.v->aheadscreen();
    }
    EXPECT_GT(rows_checked, 380);
    for (int64_t b : {int64_t{9000}, int64_t{16390}, int64_t{20004},
                      static_cast<int64_t>(bytes.find('g')) + 11000}) {
        memplat::push_text(std::to_string(b));
        memplat::push_key(dos::K_ENTER);
        EXPECT_EQ(f.v->jumptobyte(), 0);
        EXPECT_EQ(memplat::row_cells(3)[0].attr, colour_at(b)) << "at byte " << b;
    }
}

TEST(ShowstrmStyled, MarkAndFindShowOverColours) {
    memplat::reset();
    const std::string bytes = esc + "[31mred" + esc + "[0m and " + esc + "[34mblue" + esc + "[0m\n";
    viewed f(bytes);
    f.v->set_utf8(true);
    EXPECT_EQ(f.v->gotostart(), 0);
    const int red = memplat::row_cells(3)[0].attr;
    // "red" to "and" marked: one attribute over the colour.
    f.probe().mark_block(1, 18);
    EXPECT_EQ(f.v->gotostart(), 0);
    const std::vector<dos::cell> marked = memplat::row_cells(3);
    EXPECT_NE(marked[0].attr, red);
    EXPECT_EQ(marked[0].attr, marked[5].attr);
    EXPECT_NE(marked[8].attr, marked[0].attr) << "blue is not marked";
    memplat::reset();
    viewed g(bytes);
    g.v->set_utf8(true);
    EXPECT_EQ(g.v->gotostart(), 0);
    // The search matches "d and b" across the sequences and lights it.
    memplat::push_text("d and b");
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(g.v->do_search(), 0);
    const std::vector<dos::cell> r = memplat::row_cells(3);
    EXPECT_TRUE(r[2].attr & 0x80) << "d";
    EXPECT_TRUE(r[8].attr & 0x80) << "b";
    EXPECT_FALSE(r[1].attr & 0x80);
    EXPECT_FALSE(r[9].attr & 0x80);
    EXPECT_EQ(g.probe().search_from(), 23) << "again goes on after the b";
}

} // namespace

namespace {

// Lines of styled text whose shown text fits a row, however many bytes
// their sequences take: every page's rows begin after an LF, page after
// page over many windows, down and back up, and at the end.
TEST(ShowstrmStyled, PagesOfStyledLinesAcrossWindows) {
    std::mt19937 rng(3);
    const char* const pieces[] = {"\x1b[0m",
                                  "\x1b[01;34m",
                                  "\x1b[38;5;208m",
                                  "\x1b[38;2;1;2;3m",
                                  "N\bN",
                                  "_\bx",
                                  "\xe4\xb8\xad\b\xe4\xb8\xad",
                                  "ab",
                                  " ",
                                  "\t"};
    std::string bytes;
    std::vector<int64_t> firsts{1};
    while (bytes.size() < 120000) {
        // At most 7 shown cells a piece (a TAB) and 9 pieces: under 80.
        const int n = static_cast<int>(rng() % 10);
        for (int k = 0; k < n; ++k) bytes += pieces[rng() % 10];
        if (rng() % 5 == 0)
            for (int k = 0; k < 30; ++k) bytes += "\x1b[1;31m"; // 210 bytes, no cell
        bytes += '\n';
        firsts.push_back(static_cast<int64_t>(bytes.size()) + 1);
    }
    walk_utf8_pages(bytes, firsts, 60);
}

} // namespace

namespace {

using page_rows = std::vector<std::vector<dos::cell>>;

// Styled text of every kind a row's quick way meets: colours changed in
// the middle of long lines (rows that begin in a colour the row before set),
// overstrikes of narrow and wide characters, marks, TABs and CRs, other
// escapes, plain runs longer than a row. `dense` puts a sequence or an
// overstrike every few bytes, so that one stands at every place around the
// windows' edges.
std::string styled_text(std::mt19937& rng, size_t size, bool dense) {
    const char* const pieces[] = {"\x1b[0m",
                                  "\x1b[01;34m",
                                  "\x1b[38;5;208m",
                                  "\x1b[1;4;7m",
                                  "N\bN",
                                  "_\bx",
                                  "y\b_",
                                  "_\bz\bz",
                                  "\xe4\xb8\xad\b\xe4\xb8\xad",
                                  "\xd0\xb4\b\xd0\xb4",
                                  "\xe4\xb8\xad",
                                  "e\xcc\x81",
                                  "\t",
                                  "\r",
                                  "\x1b[2J",
                                  "\x1b",
                                  "\b",
                                  "\xd0\xb4"};
    constexpr size_t kinds = sizeof pieces / sizeof pieces[0];
    std::string s;
    while (s.size() < size) {
        const int n = static_cast<int>(rng() % 60);
        for (int k = 0; k < n; ++k) {
            if (!dense && rng() % 3 == 0) s += std::string(1 + rng() % 90, 'a' + rng() % 26);
            s += pieces[rng() % kinds];
            if (dense) s += std::string(rng() % 4, 'q');
        }
        s += '\n';
    }
    return s;
}

// The text rows of `pages` pages from byte `from` on, page by page, with
// bytes mark_from .. mark_from + 10 marked (none: 0).
page_rows styled_pages(const std::string& bytes, int pages, int64_t mark_from, int64_t from = 1) {
    memplat::reset();
    viewed f(bytes);
    f.v->set_utf8(true);
    auto p = f.probe();
    if (mark_from > 0) p.mark_block(mark_from, mark_from + 10);
    p.go_to_byte(from);
    p.showpage();
    page_rows rows;
    for (int page = 0; page < pages; ++page) {
        for (int r = 3; r <= 25; ++r) rows.push_back(memplat::row_cells(r));
        f.v->aheadscreen();
    }
    return rows;
}

// A row's quick way (no block, no find) takes colour sequences in its runs:
// every row must be the one the unit-by-unit way draws (a block marked far
// past the pages sends every row that way), over many windows, with
// sequences and overstrikes across the windows' edges and at the file's end.
TEST(ShowstrmStyled, QuickRowsAreTheUnitByUnitOnes) {
    std::mt19937 rng(11);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"lines of every length", styled_text(rng, 120000, false)},
        {"a sequence or an overstrike every few bytes", styled_text(rng, 60000, true)},
        {"an overstrike at the first window's end", std::string(8189, 'a') + "N\bN"},
        {"a sequence across the first window's end", std::string(8180, 'a') + "\x1b[1;31mb\x1b[0m"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int64_t far = static_cast<int64_t>(k.bytes.size()) + 190000; // past the pages
        const std::string bytes = k.bytes + std::string(200000, 'z');
        const page_rows quick = styled_pages(bytes, 60, 0), units = styled_pages(bytes, 60, far);
        ASSERT_EQ(quick.size(), units.size());
        for (size_t i = 0; i < quick.size(); ++i)
            ASSERT_TRUE(quick[i] == units[i]) << "page " << i / 23 << " row " << i % 23 + 3;
    }
    // At the file's end, the pages from byte 100 on (bytes 1 to 11 marked).
    for (const std::string& end : {std::string("N\bN"), std::string("\xd0\xb4\b\xd0\xb4"),
                                   std::string("\x1b[1;31mb\x1b[0m"), std::string("b\x1b[0")}) {
        for (size_t before = 8170; before < 8200; ++before) {
            SCOPED_TRACE(testing::Message() << before << " bytes before the end " << end);
            const std::string bytes = std::string(before, 'a') + end;
            ASSERT_TRUE(styled_pages(bytes, 2, 0, 100) == styled_pages(bytes, 2, 1, 100));
        }
    }
}

// A row's colours are those of its line's sequences before it, however the
// row came to be drawn: each row of the pages paged down to is the one drawn
// at the top of a page that begins with it.
TEST(ShowstrmStyled, RowsKeepTheirLinesColoursOnEveryPage) {
    std::mt19937 rng(12);
    const std::string bytes = styled_text(rng, 40000, false);
    const page_rows paged = styled_pages(bytes, 20, 0);
    memplat::reset();
    viewed f(bytes);
    f.v->set_utf8(true);
    auto p = f.probe();
    p.go_to_byte(1);
    p.showpage();
    std::vector<int64_t> firsts;
    for (int page = 0; page < 20; ++page) {
        for (int r = 0; r < 23; ++r) firsts.push_back(p.row_start(r));
        f.v->aheadscreen();
    }
    for (size_t i = 0; i < firsts.size(); ++i) {
        if (firsts[i] > static_cast<int64_t>(bytes.size())) break;
        p.go_to_byte(firsts[i]);
        p.showpage();
        ASSERT_TRUE(memplat::row_cells(3) == paged[i])
            << "page " << i / 23 << " row " << i % 23 + 3 << " at byte " << firsts[i];
    }
}

} // namespace
