// The screen as the window: the page's rows and wrap follow the screen's
// size, and a new width counts the index again at it, against a plain
// reading of the display-line rule; the page keeps its first byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"
#include "viewer/banner.h"
#include "viewer/boxes.h"
#include "viewer/screen_geometry.h"
#include "viewer/status_layout.h"

namespace {

// Lines of random length (0 to 450), tabs among the letters, LF or CR LF.
std::string mixed_lines(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        const int len = static_cast<int>(rng() % 451);
        for (int i = 0; i < len; ++i) s += rng() % 11 == 0 ? '\t' : static_cast<char>('a' + i % 26);
        s += rng() % 3 ? "\n" : "\r\n";
    }
    return s;
}

TEST(ScreenSize, GeometryOfTheScreen) {
    const struct {
        int cols, rows, text_rows;
    } sizes[] = {{80, 25, 23},    {80, 24, 22}, {120, 40, 38}, {200, 60, 58},
                 {255, 120, 118}, {79, 25, 23}, {60, 20, 18},  {40, 8, 6}};
    for (const auto& z : sizes) {
        SCOPED_TRACE(std::to_string(z.cols) + "x" + std::to_string(z.rows));
        memplat::reset_window(z.cols, z.rows);
        viewed f("hello\n");
        auto p = f.probe();
        f.v->screen_size(z.cols, z.rows);
        EXPECT_EQ(p.text_rows(), z.text_rows);
        EXPECT_EQ(p.wrap(), z.cols);
    }
}

// Narrower than 80 columns the menu line keeps the labels that fit, in
// their order, and clicks land only on those; the status row keeps every
// number whole, its labels given up first.
TEST(ScreenSize, BannerRowsOfANarrowWindow) {
    const struct {
        int cols;
        const char* menu;
        const char* status;
    } sizes[] = {
        {79,
         " Files Drive Options Colors Help Exit     PgUp PgDn Home End \x18 \x19  END OF FILE  ",
         " a.txt         Byte 1       Line 1     Total Lines=2        Filelength=6       "},
        {60, " Files Drive Options Colors Help Exit     PgUp PgDn Home End",
         " a.txt Byte 1 Line 1 Lines=2 Size=6                         "},
        {40, " Files Drive Options Colors Help Exit   ",
         " a.txt Byte 1 Line 1 Lines=2 Size=6     "},
    };
    for (const auto& z : sizes) {
        SCOPED_TRACE(z.cols);
        memplat::reset_window(z.cols);
        viewed f("hello\n", "a.txt");
        f.v->screen_size(z.cols, 25);
        f.v->gotostart();
        EXPECT_EQ(memplat::row_text(1).substr(0, static_cast<size_t>(z.cols)), z.menu);
        // The row's last cell may hold the layout's terminator, a blank.
        std::string status = memplat::row_text(2).substr(0, static_cast<size_t>(z.cols));
        for (char& ch : status) ch = ch == 0 ? ' ' : ch;
        EXPECT_EQ(status, z.status);
        const std::string menu = z.menu;
        for (int column = 1; column <= z.cols; ++column) {
            const bool label = column < 66 && menu[static_cast<size_t>(column - 1)] != ' ';
            EXPECT_EQ(viewer::banner::key_at(column, z.cols) != 0, label) << "column " << column;
        }
    }
    // Numbers too long for labels and name on 40 columns: those go, each
    // number stays whole.
    memplat::reset_window(40);
    viewed f("hello\n", "a.txt");
    f.v->screen_size(40, 25);
    char row[40];
    viewer::status_layout({"a.txt", "1234567890", "1234567", "7654321", "9876543210"}, row, 40);
    EXPECT_EQ(std::string(row, 39), " 1234567890 1234567 7654321 9876543210 ");
}

// The hex view holds 16 bytes a row from 80 columns, 8 below; its moves
// go by the row's bytes and its rows fit the window.
// Every prompt and message box stands whole on the screen, where it is meant
// to when it fits; on a short window as low as it fits, on a narrow one at
// the left edge.
TEST(ScreenSize, BoxesStandWholeOnTheScreen) {
    const viewer::box_place boxes[] = {viewer::byte_box_at,   viewer::line_box_at,
                                       viewer::search_box_at, viewer::fail_box_at,
                                       viewer::mark_box_at,   viewer::file_box_at};
    const struct {
        int cols, rows;
    } sizes[] = {{80, 25}, {80, 24}, {200, 60}, {60, 20}, {40, 8}, {80, 12}};
    for (const auto& z : sizes)
        for (const viewer::box_place& b : boxes) {
            SCOPED_TRACE(std::to_string(z.cols) + "x" + std::to_string(z.rows) + ", box at " +
                         std::to_string(b.left) + "," + std::to_string(b.top));
            const int left = viewer::box_left(b.left, b.width, z.cols);
            const int top = viewer::box_top(b.top, b.height, z.rows);
            EXPECT_GE(left, 1);
            EXPECT_LE(left + b.width - 1, z.cols);
            EXPECT_GE(top, 1);
            EXPECT_LE(top + b.height - 1, z.rows);
            if (b.left + b.width - 1 <= z.cols) {
                EXPECT_EQ(left, b.left);
            }
            if (b.top + b.height - 1 <= z.rows) {
                EXPECT_EQ(top, b.top);
            } else {
                EXPECT_EQ(top + b.height - 1, z.rows) << "as low as it fits";
            }
        }
}

// The viewer draws its prompts so: the search box's text and its field on a
// window too short and too narrow for its place.
TEST(ScreenSize, ThePromptStandsWholeOnAShortWindow) {
    for (const auto& z : {std::pair<int, int>{40, 8}, std::pair<int, int>{60, 20}}) {
        SCOPED_TRACE(std::to_string(z.first) + "x" + std::to_string(z.second));
        memplat::reset_window(z.first, z.second);
        viewed f("text\n");
        f.v->screen_size(z.first, z.second);
        f.v->gotostart();
        f.v->displaybox(viewer::boxes::images().search_entry());
        const int bottom = z.second;
        EXPECT_NE(memplat::row_text(bottom - 2).find("Enter Search string:"), std::string::npos);
        EXPECT_NE(memplat::row_text(bottom).find('\xC0'), std::string::npos) << "the frame's foot";
    }
    memplat::reset();
}

TEST(ScreenSize, HexRowsOfTheWindow) {
    const struct {
        int cols, bytes;
        const char* row1;
        const char* row2;
    } sizes[] = {
        {40, 8, " 000001 30 31 32 33 34 35 36 37 01234567",
         " 000009 38 39 61 62 63 64 65 66 89abcdef"},
        {60, 8, " 000001 30 31 32 33 34 35 36 37 01234567",
         " 000009 38 39 61 62 63 64 65 66 89abcdef"},
        {79, 8, " 000001 30 31 32 33 34 35 36 37 01234567",
         " 000009 38 39 61 62 63 64 65 66 89abcdef"},
        {80, 16, " 000001  30 31 32 33 34 35 36 37   38 39 61 62 63 64 65 66    0123456789abcdef",
         " 000011  67 68 69 6a 6b 6c 6d 6e   6f 70 71 72 73 74 75 76    ghijklmnopqrstuv"},
    };
    std::string bytes;
    for (int i = 0; i < 100 * 16; ++i) bytes += "0123456789abcdefghijklmnopqrstuvwxyz"[i % 36];
    for (const auto& z : sizes) {
        SCOPED_TRACE(z.cols);
        memplat::reset_window(z.cols);
        viewed f(bytes);
        auto p = f.probe();
        f.v->screen_size(z.cols, 25);
        f.v->hexmode();
        auto row = [&](int r) {
            const std::string t = memplat::row_text(r).substr(0, static_cast<size_t>(z.cols));
            return t.substr(0, t.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(row(3), std::string(z.row1).substr(0, static_cast<size_t>(z.cols)));
        EXPECT_EQ(row(4), z.row2);
        // A page on and back, a row on: each by the row's bytes.
        f.v->aheadscreen();
        EXPECT_EQ(p.top_pos(), 1 + int64_t{23} * z.bytes - 1);
        f.v->aheadaline();
        EXPECT_EQ(p.top_pos(), int64_t{24} * z.bytes);
        f.v->backscreen();
        EXPECT_EQ(p.top_pos(), int64_t{1} * z.bytes);
    }
}

// End in the hex view shows the file's last byte on any window, from 40x8.
TEST(ScreenSize, HexEndShowsTheLastByte) {
    std::string bytes(100 * 1000 + 7, 'b');
    for (const int rows : {8, 12, 25}) {
        for (const int cols : {40, 80}) {
            SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
            memplat::reset_window(cols, rows);
            viewed f(bytes);
            auto p = f.probe();
            f.v->screen_size(cols, rows);
            f.v->hexmode();
            f.v->gotoend();
            const int64_t per_row = cols < 80 ? 8 : 16;
            EXPECT_EQ(p.top_pos() % per_row, 0);
            EXPECT_GT(p.top_pos() + per_row * p.text_rows(), static_cast<int64_t>(bytes.size()));
            EXPECT_LE(p.top_pos(), static_cast<int64_t>(bytes.size()));
        }
    }
}

TEST(ScreenSize, LinesCountAtTheWidth) {
    const std::string bytes = mixed_lines(300 * 1024 + 123, 7);
    for (int width : {40, 80, 133, 200}) {
        SCOPED_TRACE(width);
        memplat::reset_window(width < dos::min_screen_cols ? dos::min_screen_cols : width);
        viewed f(bytes);
        auto p = f.probe();
        f.v->gotostart();
        // A byte deep in the file begins the page: it stays there through
        // the new width.
        const int64_t top = 200001;
        f.v->screen_size(81, 25); // another width first: the count starts again twice
        p.go_to_byte(top);
        f.v->screen_size(width, 25);
        EXPECT_EQ(p.top_pos(), top) << "the page keeps its first byte";
        const auto want = reference_index(bytes, width);
        ASSERT_EQ(p.block_count() + 1, static_cast<int64_t>(want.size()));
        for (size_t b = 0; b < want.size(); ++b) {
            ASSERT_EQ(p.index_line(b), want[b].line) << "block " << b;
            ASSERT_EQ(p.index_column(b), want[b].column) << "block " << b;
        }
        EXPECT_EQ(f.v->total_lines(), static_cast<int64_t>(reference_lines(bytes, width).size()));
        // The page's line is that of its first byte at the new width.
        const auto lines = reference_lines(bytes, width);
        int64_t line = 0;
        while (line + 1 < static_cast<int64_t>(lines.size()) &&
               lines[static_cast<size_t>(line + 1)].first <= static_cast<size_t>(top - 1))
            ++line;
        EXPECT_EQ(p.line() - p.text_rows(), line + 1) << "the page's first line";
    }
}

} // namespace
