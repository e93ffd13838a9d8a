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
