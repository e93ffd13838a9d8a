// Styled text in the viewer's UTF-8 mode: colours and overstrike on the page
// as attributes, taking no cells; the marked block and a text found show over
// them; the search finds the text as shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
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
