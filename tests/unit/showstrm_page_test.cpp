// The viewer's first page: rows, characters, attributes and the two banner
// lines, compared cell by cell with what the display-line rule says.
#include <gtest/gtest.h>

#include <random>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"

namespace {

// Puts small files in front of a viewer that draws on an in-memory screen, then compares the rows,
// attributes and counters with the display-line rule. A `viewed` object writes a temporary file,
// opens it and builds the viewer; gotostart indexes the file and draws the first page, and a probe
// gives the positions the screen does not show. Expected rows are written by hand for edge cases
// and computed by reference_lines for random files. The last tests change the file under an open
// viewer.
std::string blanks(size_t n) {
    return std::string(n, ' ');
}
std::string row_of(const std::string& text) {
    return text + blanks(80 - text.size());
}

// Rows 3 .. 25 show `rows` and then blank rows; every text cell in 0x07.
void expect_page(const std::vector<std::string>& rows) {
    for (int r = 3; r <= 25; ++r) {
        size_t i = static_cast<size_t>(r - 3);
        std::string want = i < rows.size() ? row_of(rows[i]) : blanks(80);
        EXPECT_EQ(memplat::row_text(r), want) << "row " << r;
        // attr_at takes the column first, then the row. A failed ASSERT leaves this helper, not
        // the calling test, so one wrong colour gives one message instead of up to 1840.
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(memplat::attr_at(c, r), 0x07) << c << "," << r;
    }
}

struct page_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
    int64_t total;
};

TEST(ShowstrmPage, EdgeCasesOfTheDisplayLineRule) {
    const std::string x80(80, 'x');
    std::string cr_only, abc150;
    // A CR takes no column and ends no line, so these 200 bytes show 150 characters: one row of 80
    // and one of 70.
    for (int i = 0; i < 50; ++i) cr_only += "abc\r", abc150 += "abc";
    const std::string high("\0\x1a\x80\xb3\xff", 5);
    // The 80th character ends its line at once, so a line end right behind it closes a further,
    // empty line: 80 x, CR LF, `next` gives three lines, and LF LF before z gives four.
    const page_case cases[] = {
        {"empty file", "", {}, 1},
        {"abc", "abc", {"abc"}, 1},
        {"abc and LF", "abc\n", {"abc"}, 2},
        {"200-character line",
         std::string(200, 'y'),
         {std::string(80, 'y'), std::string(80, 'y'), std::string(40, 'y')},
         3},
        {"80 characters, CR LF", x80 + "\r\nnext", {x80, "", "next"}, 3},
        {"80 characters, LF, LF", x80 + "\n\nz", {x80, "", "", "z"}, 4},
        {"CR-only line ends", cr_only, {abc150.substr(0, 80), abc150.substr(80)}, 2},
        {"TAB at the start", "\tA\n", {"        A"}, 2},
        {"TAB after 3", "abc\tA", {"abc     A"}, 1},
        {"NUL, 0x1A, high bytes", high, {high}, 1},
    };
    for (const page_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(k.bytes);
        EXPECT_EQ(f.v->gotostart(), 0);
        expect_page(k.rows);
        EXPECT_EQ(f.v->total_lines(), k.total);
        EXPECT_EQ(f.v->length(), static_cast<int64_t>(k.bytes.size()));
    }
}

TEST(ShowstrmPage, TabInTheLastEightColumnsEndsTheRow) {
    // A TAB goes to (column / 8 + 1) * 8, which is 80 for columns 72 to 79, so the line is full
    // and X opens the next. From 71 it would reach just 72.
    for (int before = 72; before <= 79; ++before) {
        SCOPED_TRACE(before);
        memplat::reset();
        viewed f(std::string(before, 'a') + "\tX");
        f.v->gotostart();
        EXPECT_EQ(memplat::row_text(3), row_of(std::string(before, 'a')));
        EXPECT_EQ(memplat::row_text(4), row_of("X"));
        EXPECT_EQ(f.v->total_lines(), 2);
    }
}

TEST(ShowstrmPage, ExactlyOneFullBlock) {
    for (size_t size : {2047u, 2048u, 2049u}) {
        SCOPED_TRACE(size);
        memplat::reset();
        viewed f(std::string(size, 'q'));
        auto p = f.probe();
        f.v->gotostart();
        // For 2047, 2048 and 2049 bytes the block counts are 1, 1, 2 and the tails 2047, 0, 1: a
        // file of exactly one block has no empty block behind it.
        EXPECT_EQ(p.block_count(), size > 2048 ? 2 : 1);
        EXPECT_EQ(p.tail_size(), static_cast<int64_t>(size % 2048));
        EXPECT_EQ(f.v->total_lines(), static_cast<int64_t>(size / 80 + 1));
        EXPECT_EQ(memplat::row_text(25), std::string(80, 'q'));
    }
}

// Random files of every kind of line: the first page shows the first display
// lines of a plain reading of the rule, and row_starts says where each began.
TEST(ShowstrmPage, FirstPageAgreesWithTheRule) {
    std::mt19937 rng(7);
    // The mixes give short lines with TABs, long wrapped lines, mostly CRs with no LF at all, and
    // control and high bytes. The last needs its length because it begins with a NUL.
    const std::string alphabets[] = {
        std::string("abc \t\t\r\n\n", 9),
        std::string("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n"),
        std::string("\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\rab\t"),
        std::string("\x00\x1a\xff\t\r\n\x80z", 8),
    };
    for (const std::string& alphabet : alphabets) {
        std::string bytes;
        for (int i = 0; i < 30000; ++i) bytes += alphabet[rng() % alphabet.size()];
        memplat::reset();
        viewed f(bytes);
        auto p = f.probe();
        f.v->gotostart();
        auto lines = reference_lines(bytes);
        ASSERT_GE(lines.size(), 23u);
        for (int r = 0; r < 23; ++r) {
            EXPECT_EQ(memplat::row_text(r + 3), reference_row(bytes, lines[r])) << "row " << r + 3;
            EXPECT_EQ(p.row_start(r), static_cast<int64_t>(lines[r].first) + 1) << "row " << r + 3;
        }
        EXPECT_EQ(f.v->total_lines(), static_cast<int64_t>(lines.size()));
        EXPECT_EQ(p.line(), 24);
        EXPECT_TRUE(p.window_matches(bytes)) << "the window is where the page ended";
        // The next pages go on from the byte after the page, loading as they go.
        for (size_t top = 23; top + 23 <= lines.size() && top < 23 * 4; top += 23) {
            p.showpage();
            for (int r = 0; r < 23; ++r)
                ASSERT_EQ(memplat::row_text(r + 3), reference_row(bytes, lines[top + r]))
                    << "line " << top + r + 1;
            EXPECT_EQ(p.line(), static_cast<int64_t>(top) + 24);
        }
    }
}

// A page whose CRs run past the first window: after the index pass the window
// and the position still describe the page's end.
TEST(ShowstrmPage, FirstPageAcrossWindowsKeepsItsEnd) {
    std::string bytes = std::string(20000, '\r') + "hello\n";
    for (int i = 0; i < 40; ++i) bytes += "line " + std::to_string(i) + "\n";
    viewed f(bytes);
    auto p = f.probe();
    f.v->gotostart();
    EXPECT_EQ(memplat::row_text(3), row_of("hello"));
    EXPECT_EQ(memplat::row_text(25), row_of("line 21"));
    EXPECT_TRUE(p.window_matches(bytes));
    // Entry 23, one past the last row's, holds where the next page begins.
    EXPECT_EQ(p.pos(), p.row_start(23));
    auto text_area = [] {
        std::string s;
        for (int r = 3; r <= 25; ++r) s += memplat::row_text(r);
        return s;
    };
    const std::string before = text_area();
    f.v->refreshscreen();
    EXPECT_EQ(text_area(), before);
}

TEST(ShowstrmPage, MarkedBlockIsPaintedToTheRightEdge) {
    viewed f("one\ntwo\nthree\nfour\n");
    auto p = f.probe();
    // Byte 6 is the w, 8 the LF, and 9 to 11 are t, h, r. The mark is set before gotostart because
    // that call paints the attributes.
    p.mark_block(6, 11); // "wo" .. "th" of "three"
    f.v->gotostart();
    auto attrs = [](int r) {
        std::string s;
        for (int c = 1; c <= 80; ++c) s += memplat::attr_at(c, r) == 0x7F ? 'M' : '.';
        return s;
    };
    EXPECT_EQ(attrs(3), std::string(80, '.'));
    EXPECT_EQ(attrs(4), ".M" + std::string(78, 'M')) << "the LF is marked: the tail too";
    EXPECT_EQ(attrs(5), "MMM" + std::string(77, '.'));
    EXPECT_EQ(attrs(6), std::string(80, '.'));
}

TEST(ShowstrmPage, FoundTextGetsBit7AndNothingElse) {
    viewed f("find the needle\there\n");
    auto p = f.probe();
    f.v->text_foreground(0x87); // bit 7 already set in the text colour
    p.show_found(10, 6);        // "needle"
    f.v->gotostart();
    for (int c = 1; c <= 80; ++c) {
        // Byte 10 is the n of needle, and with no TAB before it byte and column agree. The other
        // cells must drop bit 7 of the text colour, or they would look found too.
        int want = c >= 10 && c <= 15 ? 0x87 : 0x07;
        EXPECT_EQ(memplat::attr_at(c, 3), want) << "column " << c;
    }
}

TEST(ShowstrmPage, FortyThreeAndFiftyRows) {
    memplat::reset(memplat::config{true, 50, true, false});
    dos::textmode(dos::C4350);
    std::string bytes;
    for (int i = 1; i <= 100; ++i) bytes += std::to_string(i) + "\n";
    // The viewer is built for 25 rows whatever the mode, so it fills rows 3 to 25 until text_mode
    // tells it more. Two rows go to the banners: 50 gives 48 text rows, 43 gives 41.
    viewed f(bytes, "rows.txt", dos::C4350);
    auto p = f.probe();
    f.v->gotostart();
    EXPECT_EQ(p.text_rows(), 23) << "the constructor is given 25 rows";
    EXPECT_EQ(memplat::row_text(26), blanks(80));
    EXPECT_EQ(f.v->text_mode(50), 0);
    EXPECT_EQ(p.text_rows(), 48);
    EXPECT_EQ(memplat::row_text(3), row_of("1"));
    EXPECT_EQ(memplat::row_text(50), row_of("48"));
    EXPECT_EQ(p.row_start(48), p.pos());
    f.v->text_mode(43);
    EXPECT_EQ(p.text_rows(), 41);
    f.v->text_mode(25);
    EXPECT_EQ(p.text_rows(), 23);
}

// Unlike its size at the start of the index pass, a file may shrink or grow
// while it is viewed: nothing is read outside the window, and no stale byte
// is shown as the file's.
TEST(ShowstrmPage, FileThatShrinksShowsNoStaleBytes) {
    viewed f(std::string(100000, 'A'));
    f.v->gotostart();
    // replace truncates and rewrites the same file, so the viewer's open handle reads the new
    // bytes from here on.
    f.file.replace(std::string(3000, 'B'));
    f.v->refreshscreen();
    EXPECT_EQ(memplat::row_text(3), std::string(80, 'B'));
    f.file.replace("");
    f.v->refreshscreen();
    // The length from the open still covers these rows, so the missing bytes show as NULs, not as
    // the blanks that follow a line's end.
    for (int r = 3; r <= 25; ++r)
        EXPECT_EQ(memplat::row_text(r), std::string(80, '\0')) << "row " << r;
    EXPECT_EQ(f.v->length(), 100000) << "the length is that of the open";
}

TEST(ShowstrmPage, FileThatShrinksBeforeTheIndexPass) {
    viewed f(std::string(50000, '\n'));
    f.file.replace("ab\ncd");
    f.v->gotostart();
    EXPECT_EQ(memplat::row_text(3), row_of("ab"));
    EXPECT_EQ(memplat::row_text(4), "cd" + std::string(78, '\0'));
    EXPECT_EQ(memplat::row_text(5), std::string(80, '\0'));
    // The missing bytes count as the NULs they show as.
    EXPECT_EQ(f.v->total_lines(), 2 + (2 + 49995) / 80);
}

TEST(ShowstrmPage, FileThatGrowsShowsOnlyItsLengthAtOpen) {
    viewed f("abc\n");
    f.file.append(std::string(20000, 'Z'));
    f.v->gotostart();
    expect_page({"abc"});
    EXPECT_EQ(f.v->total_lines(), 2);
    EXPECT_NE(memplat::row_text(1).find("END OF FILE"), std::string::npos);
}

} // namespace
