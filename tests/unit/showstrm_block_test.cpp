// Marking a block: the byte under the cursor (tabs, CRs, wrapped rows, line
// ends), the keys and clicks of the marking loop, the painting that follows
// the cursor, Esc, and unmarking.
#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"

namespace {

using namespace dos;

// Rows 3 to 9 as drawn: a CR LF line, tabs, an empty line, a CR inside a
// line, a line wrapped after 80 columns, and a last line without a line end.
const std::string sample = "first line\r\n"
                           "\tTab\tend\r\n"
                           "\n"
                           "mid\rcr\n" +
                           std::string(100, 'x') + "\nend";

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

// The byte number where display line `n` (text lines here) begins.
int64_t line_start(const std::string& text, int n) {
    size_t at = 0;
    for (int i = 1; i < n; ++i) at = text.find('\n', at) + 1;
    return static_cast<int64_t>(at) + 1;
}

// Columns and rows count from 1. The scan covers the 23 text rows, 3 to 25, and leaves out the
// menu line and the status line, so their colours can't affect the answer.
bool any_cell_in(int attr) {
    for (int r = 3; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            if (memplat::attr_at(c, r) == attr) return true;
    return false;
}

// Both ends are byte numbers from 1 and both belong to the block: {3, 3} is one byte. {0, 0}
// stands for no block.
struct block {
    int64_t start, end;
    bool operator==(const block& o) const { return start == o.start && end == o.end; }
};
// Lets a failed EXPECT_EQ print the two blocks as byte ranges; without it gtest would dump the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const block& b) {
    return os << "[" << b.start << ", " << b.end << "]";
}

block marked(viewed& f) {
    auto p = f.probe();
    return {p.mark_start(), p.mark_end()};
}

TEST(ShowstrmBlock, ByteUnderAClickedCell) {
    struct cell_case {
        int col, row;
        int64_t byte;
    };
    // A TAB owns each column it spans: byte 13 answers for columns 1 to 8 of row 4, byte 17 for
    // columns 12 to 16. The CR and LF that end a line have a cell each (11 and 12 on row 3), and a
    // cell further right gives the next byte, 13. The CR inside row 6 has no cell, so column 3 is
    // byte 26 and column 4 is byte 28. Past the end of the text the last byte, 134, is taken.
    const cell_case cases[] = {
        {1, 3, 1},    {10, 3, 10}, {11, 3, 11},  {12, 3, 12},  {13, 3, 13},  {60, 3, 13},
        {1, 4, 13},   {8, 4, 13},  {9, 4, 14},   {11, 4, 16},  {12, 4, 17},  {16, 4, 17},
        {17, 4, 18},  {19, 4, 20}, {20, 4, 21},  {21, 4, 22},  {22, 4, 23},  {1, 5, 23},
        {2, 5, 24},   {3, 6, 26},  {4, 6, 28},   {5, 6, 29},   {6, 6, 30},   {7, 6, 31},
        {80, 7, 110}, {1, 8, 111}, {20, 8, 130}, {21, 8, 131}, {22, 8, 132}, {1, 9, 132},
        {3, 9, 134},  {4, 9, 134}, {1, 12, 134},
    };
    memplat::reset();
    viewed f(sample);
    f.v->use_mouse();
    f.v->gotostart();
    for (const cell_case& k : cases) {
        SCOPED_TRACE(std::to_string(k.col) + "," + std::to_string(k.row));
        // Two clicks on one cell: a block of that one byte.
        memplat::push_click(k.col, k.row);
        memplat::push_click(k.col, k.row);
        EXPECT_EQ(f.v->markblock(), 0);
        EXPECT_EQ(marked(f), (block{k.byte, k.byte}));
        EXPECT_EQ(memplat::attr_at(k.col, k.row), 0x7F) << "the point's cell is painted";
        EXPECT_EQ(memplat::screen().cursor_kind, _NOCURSOR);
    }
}

// Joins key lists inside the case tables. The left list is taken by value, so the caller's own is
// not changed. An operand has to be a named vector type, since a bare braced list can't stand
// beside +.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<uint16_t> times(int n, uint16_t key) {
    return std::vector<uint16_t>(n, key);
}

TEST(ShowstrmBlock, KeysSetThePoints) {
    const uint16_t R = K_RIGHT, L = K_LEFT, U = K_UP, D = K_DOWN, E = K_ENTER;
    struct key_case {
        const char* name;
        std::vector<uint16_t> keys;
        block want;
    };
    // The second case goes down to row 4 and 8 columns right, to column 9, which is byte 14; Up
    // then lands on column 9 of row 3, byte 9. The points come out in order although the later one
    // is lower. 59 steps right end at column 60, and 90 stop at column 80: both are past the line
    // end, hence byte 13.
    const key_case cases[] = {
        {"Enter twice on one byte", {R, R, E, E}, {3, 3}},
        {"the second point before the first", {D, R, R, R, R, R, R, R, R, E, U, E}, {9, 14}},
        {"a point right of a line's end takes its CR LF",
         std::vector<uint16_t>{E} + times(59, R) + std::vector<uint16_t>{E},
         {1, 13}},
        {"Left and Up stop at the first cell", {L, U, E, E}, {1, 1}},
        {"Right stops at the last column", times(90, R) + std::vector<uint16_t>{E, E}, {13, 13}},
        {"unlisted keys and H move nothing", {0x2368, 0x1071, E, K_F1, E}, {1, 1}},
    };
    for (const key_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(sample);
        f.v->gotostart();
        // The whole script is queued first, because markblock() runs its own key loop and returns
        // only when marking ends.
        for (uint16_t key : k.keys) memplat::push_key(key);
        EXPECT_EQ(f.v->markblock(), 0);
        EXPECT_EQ(marked(f), k.want);
        // An empty script shows that marking did not end before the last key.
        EXPECT_EQ(memplat::script_left(), 0u);
        EXPECT_TRUE(f.probe().block_marked());
    }
}

// The instruction box, the cursor while marking, and the block painted as it
// follows the cursor: whole rows, their tails included, up to the point.
TEST(ShowstrmBlock, BoxCursorAndPaintingThatFollows) {
    viewed f(sample);
    f.v->gotostart();
    memplat::push_check([] {
        // row_text() is indexed from 0 and attr_at() from 1, so offset 21 here and column 22 below
        // are the same cell, the box's left edge.
        EXPECT_EQ(memplat::row_text(12).substr(21, 35), "\xDA" + std::string(33, '\xC4') + "\xBF");
        EXPECT_EQ(memplat::row_text(13).substr(21, 35),
                  "\xB3Move Cursor to starting point and\xB3");
        EXPECT_EQ(memplat::row_text(17).substr(21, 35),
                  "\xB3     Press Escape to abort.      \xB3");
        EXPECT_EQ(memplat::attr_at(22, 12), 0x3E);
        EXPECT_EQ(memplat::screen().cursor_kind, _NORMALCURSOR);
        EXPECT_EQ(memplat::screen().cursor_col, 1);
        EXPECT_EQ(memplat::screen().cursor_row, 3);
    });
    // Enter sets the first point at byte 1; two Downs bring the cursor to row 5, where byte 23 is
    // the lone LF.
    memplat::push_keys({K_ENTER, K_DOWN, K_DOWN});
    memplat::push_check([] {
        EXPECT_EQ(memplat::row_text(13).find("Move Cursor"), std::string::npos)
            << "the box is gone";
        for (int c = 1; c <= 80; ++c) {
            EXPECT_EQ(memplat::attr_at(c, 3), 0x7F) << c;
            EXPECT_EQ(memplat::attr_at(c, 4), 0x7F) << c;
            EXPECT_EQ(memplat::attr_at(c, 5), 0x7F) << c << ": the empty line's LF is in";
            EXPECT_EQ(memplat::attr_at(c, 6), 0x07) << c;
        }
        EXPECT_EQ(memplat::screen().cursor_row, 5);
    });
    memplat::push_keys({K_UP, K_RIGHT});
    memplat::push_check([] {
        // The point is now the TAB at 13, under column 2 of row 4.
        EXPECT_EQ(memplat::attr_at(1, 4), 0x7F);
        // Column 9 holds byte 14, the first one after the TAB, so the paint has drawn back from
        // the rows below and stops where the TAB's cells end.
        EXPECT_EQ(memplat::attr_at(9, 4), 0x07);
    });
    memplat::push_key(K_ENTER);
    EXPECT_EQ(f.v->markblock(), 0);
    EXPECT_EQ(marked(f), (block{1, 13}));
    EXPECT_EQ(memplat::script_left(), 0u);
}

TEST(ShowstrmBlock, EscLeavesNoBlockAndF9Unmarks) {
    viewed f(sample);
    f.v->gotostart();
    memplat::push_keys({K_ENTER, K_DOWN, K_ESC});
    EXPECT_EQ(f.v->markblock(), 0);
    EXPECT_EQ(marked(f), (block{0, 0}));
    EXPECT_FALSE(f.probe().block_marked());
    EXPECT_FALSE(any_cell_in(0x7F)) << "nothing is painted";
    EXPECT_EQ(memplat::screen().cursor_kind, _NOCURSOR);

    // Marking starts again from the first cell, not from where Esc left the cursor: Enter takes
    // byte 1 and Down reaches byte 13.
    memplat::push_keys({K_ENTER, K_DOWN, K_ENTER});
    f.v->markblock();
    EXPECT_EQ(marked(f), (block{1, 13}));
    EXPECT_TRUE(any_cell_in(0x7F));
    EXPECT_EQ(f.v->unmarkblock(), 0);
    EXPECT_EQ(marked(f), (block{0, 0}));
    EXPECT_FALSE(f.probe().block_marked());
    EXPECT_FALSE(any_cell_in(0x7F));
}

TEST(ShowstrmBlock, NothingToMarkInHexModeOrInAnEmptyFile) {
    for (const std::string& bytes : {sample, std::string()}) {
        memplat::reset();
        viewed f(bytes);
        f.v->gotostart();
        // The empty file stays in text mode, so each of the two reasons to refuse is tested by
        // itself.
        if (!bytes.empty()) f.v->hexmode();
        // Counted after the page is set up, so that only waits made by markblock() can change the
        // number.
        const int waits = memplat::waits();
        EXPECT_EQ(f.v->markblock(), 0);
        EXPECT_EQ(memplat::waits(), waits) << "no key is waited for";
        EXPECT_EQ(marked(f), (block{0, 0}));
        EXPECT_EQ(memplat::screen().cursor_kind, _NOCURSOR);
    }
}

// The page moves under the cursor: paging keys, Down on the last row, and the
// menu line's labels clicked; the block follows.
TEST(ShowstrmBlock, PagingWhileMarking) {
    const std::string text = numbered_lines(100);
    struct paging_case {
        const char* name;
        std::vector<uint16_t> keys;
        int col, row; // a click before the keys, 0: none
        int64_t end;
    };
    const paging_case cases[] = {
        {"PgDn", {K_PGDN}, 0, 0, line_start(text, 24)},
        {"Down past the last row", times(23, K_DOWN), 0, 0, line_start(text, 24)},
        {"PgDn then PgUp", {K_PGDN, K_PGUP}, 0, 0, 1},
        {"End then Home", {K_END, K_HOME}, 0, 0, 1},
        {"a click on PgDn", {}, 48, 1, line_start(text, 24)},
        {"a click on the down arrow", {}, 64, 1, line_start(text, 2)},
        {"a click on Files does nothing", {}, 3, 1, 1},
        {"a click on the status line does nothing", {}, 10, 2, 1},
    };
    for (const paging_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(text);
        f.v->use_mouse();
        f.v->gotostart();
        memplat::push_key(K_ENTER); // the first point: byte 1
        if (k.col) memplat::push_click(k.col, k.row);
        for (uint16_t key : k.keys) memplat::push_key(key);
        // Runs before the closing Enter, so it sees the block's end as it follows the cursor, not
        // just the final result.
        memplat::push_check([&] {
            // The block so far reaches the cursor's byte.
            EXPECT_EQ(f.probe().mark_end(), k.end);
        });
        memplat::push_key(K_ENTER);
        EXPECT_EQ(f.v->markblock(), 0);
        EXPECT_EQ(marked(f), (block{1, k.end}));
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

TEST(ShowstrmBlock, MenuLineClicksForEscAndHelp) {
    viewed f(sample);
    f.v->use_mouse();
    f.v->gotostart();
    memplat::push_key(K_ENTER);
    memplat::push_click(30, 1); // Help: the instructions again
    memplat::push_check([] {
        EXPECT_EQ(memplat::row_text(13).substr(21, 35),
                  "\xB3Move Cursor to starting point and\xB3");
    });
    memplat::push_mouse(0, true, 35, 1); // Exit: Esc, on the press
    EXPECT_EQ(f.v->markblock(), 0);
    // The first point had been set already; leaving through the menu drops it, as the Esc key
    // does.
    EXPECT_EQ(marked(f), (block{0, 0}));
    EXPECT_EQ(memplat::script_left(), 0u);
}

} // namespace
