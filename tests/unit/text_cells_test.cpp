// Cells that show Unicode characters: put and read back exactly, seen as a
// UTF-8 terminal shows them and through the byte pairs as their stand-ins,
// made code page 437 cells again by puttext, and put back exactly by the
// save-under of a pop-up and of the ERROR box.
#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "shell/dos_error_handler.h"
#include "widgets/popup_frame.h"

namespace {

using dos::text_cell;

// "Você 中文 é" with a decomposed e acute (e and U+0301), in attribute 0x1E,
// starting at column 1; its cells.
std::vector<text_cell> sample_row() {
    const uint8_t a = 0x1E;
    std::vector<text_cell> cells;
    for (char ch : std::string("Voc")) cells.push_back(text_cell::of_byte(ch, a));
    cells.push_back(text_cell::of_char(U'ê', false, a));
    cells.push_back(text_cell::of_byte(' ', a));
    for (char32_t han : {U'中', U'文'}) {
        cells.push_back(text_cell::of_char(han, true, a));
        cells.push_back(text_cell::of_continuation(a));
    }
    cells.push_back(text_cell::of_byte(' ', a));
    text_cell e = text_cell::of_byte('e', a);
    EXPECT_TRUE(e.join(0x301));
    cells.push_back(e);
    cells.resize(dos::screen_width, text_cell::of_byte(' ', a));
    return cells;
}

const char sample_utf8[] = "Voc\xc3\xaa \xe4\xb8\xad\xe6\x96\x87 e\xcc\x81";

class TextCells : public ::testing::Test {
  protected:
    void SetUp() override { memplat::reset(); }
    void TearDown() override { dos::harderr(nullptr); }

    std::vector<text_cell> row(int r) {
        std::vector<text_cell> out(dos::screen_width);
        EXPECT_EQ(dos::gettext_cells(1, r, dos::screen_width, r, out.data()), 1);
        return out;
    }
};

TEST_F(TextCells, PutReadBackAndShown) {
    const std::vector<text_cell> cells = sample_row();
    ASSERT_EQ(dos::puttext_cells(1, 5, dos::screen_width, 5, cells.data()), 1);
    const std::vector<text_cell> back = row(5);
    for (int c = 0; c < dos::screen_width; ++c) {
        text_cell want = cells[c];
        want.ch = back[c].ch; // the console sets the stand-in
        EXPECT_EQ(back[c], want) << "column " << c + 1;
    }
    EXPECT_EQ(memplat::row_utf8(5).substr(0, sizeof sample_utf8 - 1), sample_utf8);
    // The byte pairs see stand-ins: the code page's own e circumflex, '?'
    // for what it lacks, a blank for a wide character's second half, e for
    // the e with its mark.
    EXPECT_EQ(memplat::row_text(5).substr(0, 11), "Voc\x88 ? ?  e");
    EXPECT_EQ(memplat::attr_at(6, 5), 0x1E);
    // A rectangle off the screen is refused, as gettext's is.
    EXPECT_EQ(dos::puttext_cells(80, 5, 81, 5, cells.data()), 0);
    EXPECT_EQ(dos::gettext_cells(0, 1, 2, 1, std::vector<text_cell>(3).data()), 0);
}

TEST_F(TextCells, PuttextMakesCodePageCellsAgain) {
    const std::vector<text_cell> cells = sample_row();
    dos::puttext_cells(1, 5, dos::screen_width, 5, cells.data());
    const uint8_t pair[4] = {'x', 0x07, 'y', 0x07};
    dos::puttext(6, 5, 7, 5, pair); // over the first wide character
    EXPECT_EQ(memplat::text_at(6, 5), text_cell::of_byte('x', 0x07));
    EXPECT_EQ(memplat::text_at(7, 5), text_cell::of_byte('y', 0x07));
    EXPECT_EQ(memplat::text_at(8, 5).kind, text_cell::wide) << "the next one stays";
    dos::clrscr();
    EXPECT_EQ(memplat::text_at(8, 5).kind, text_cell::byte);
}

TEST_F(TextCells, MarksJoinUpToWhatACellHolds) {
    text_cell c = text_cell::of_char(U'a', false, 0x07);
    for (int i = 0; i < dos::max_marks; ++i) EXPECT_TRUE(c.join(0x300 + i));
    EXPECT_FALSE(c.join(0x310)) << "one more than a terminal cell holds";
    EXPECT_EQ(c.code[dos::max_marks], 0x303u);
    text_cell half = text_cell::of_continuation(0x07);
    EXPECT_FALSE(half.join(0x301));
    text_cell pc = text_cell::of_byte(0x82, 0x07); // the code page's e acute
    EXPECT_TRUE(pc.join(0x323));
    EXPECT_EQ(pc.kind, text_cell::narrow);
    EXPECT_EQ(pc.code[0], U'é');
}

// A pop-up whose frame cuts a wide character in two puts the row back as it
// was, and so does the ERROR box.
TEST_F(TextCells, SaveUnderPutsCharactersBack) {
    const std::vector<text_cell> cells = sample_row();
    for (int r = 9; r <= 13; ++r) dos::puttext_cells(1, r, dos::screen_width, r, cells.data());
    std::vector<std::vector<text_cell>> before;
    for (int r = 9; r <= 13; ++r) before.push_back(row(r));
    widgets::popup_frame frame;
    frame.place(7, 9, 10, 2); // its left edge on the second half of the first wide character
    frame.save_under(false);
    frame.draw_top(0x70, 0x70, false, false);
    frame.draw_bottom(0x70);
    EXPECT_EQ(memplat::text_at(7, 9).kind, text_cell::byte);
    frame.restore(false);
    for (int r = 9; r <= 13; ++r) EXPECT_EQ(row(r), before[r - 9]) << "row " << r;
    EXPECT_EQ(memplat::row_utf8(9).substr(0, sizeof sample_utf8 - 1), sample_utf8);

    dos::harderr(shell::dos_error_handler);
    memplat::push_key(dos::K_SPACE);
    unsigned header[1];
    shell::dos_error_handler(2, 2, header); // drive not ready
    while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10);
    for (int r = 9; r <= 13; ++r) EXPECT_EQ(row(r), before[r - 9]) << "row " << r;
}

} // namespace
