// Paging and scrolling by display lines: where each move puts the page, when
// it does nothing, and placing the window at a byte.
#include <gtest/gtest.h>

#include <random>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"
#include "page_model.h"
#include "showstrm_probe.h"

namespace {

// Lines "L0001" .. "L0100", each ended by LF: 101 display lines, the last
// one empty.
std::string numbered(int count) {
    std::string s;
    char buf[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(buf, sizeof buf, "L%04d\n", i);
        s += buf;
    }
    return s;
}

// The page shows display lines top .. top + R - 1 of the file, and the status
// line says so.
void expect_top(const std::string& bytes, int64_t top, int rows = 23) {
    auto lines = reference_lines(bytes);
    auto page = page_model::text_page(bytes, lines, top, rows);
    for (int r = 0; r < rows; ++r)
        ASSERT_EQ(memplat::row_text(r + 3), page[r]) << "row " << r + 3 << ", top line " << top;
    EXPECT_EQ(page_model::shown_line(), std::to_string(top));
    EXPECT_EQ(page_model::shown_byte(),
              std::to_string(page_model::text_top_byte(bytes, lines, top)));
}

using page_model::redrawn;
using page_model::scribble;

// One move of the text view, its expected top line, and whether it redraws.
struct move_case {
    const char* name;
    int (showstrm::*move)();
    int start_moves; // PgDn presses before the move
    int64_t top;
    bool redraws;
};

TEST(ShowstrmScroll, MovesByDisplayLines) {
    const std::string bytes = numbered(100); // 101 lines
    const move_case cases[] = {
        {"PgDn from the first page", &showstrm::aheadscreen, 0, 24, true},
        {"PgDn, no overlap", &showstrm::aheadscreen, 1, 47, true},
        {"PgDn onto the last lines", &showstrm::aheadscreen, 3, 93, true},
        {"PgDn with the last line on the page", &showstrm::aheadscreen, 4, 93, false},
        {"PgUp on the first page", &showstrm::backscreen, 0, 1, true},
        {"PgUp on the second page", &showstrm::backscreen, 1, 1, true},
        {"PgUp on the third page", &showstrm::backscreen, 2, 24, true},
        {"PgUp from the end", &showstrm::backscreen, 4, 70, true},
        {"Up on the first page", &showstrm::backaline, 0, 1, true},
        {"Up", &showstrm::backaline, 2, 46, true},
        {"Down", &showstrm::aheadaline, 0, 2, true},
        {"Down at the end", &showstrm::aheadaline, 4, 94, true},
        {"End", &showstrm::gotoend, 0, 101 - 23 + 2, true},
        {"End with the last line on the page", &showstrm::gotoend, 4, 93, false},
    };
    for (const move_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(bytes);
        f.v->gotostart();
        for (int i = 0; i < k.start_moves; ++i) f.v->aheadscreen();
        scribble();
        EXPECT_EQ((f.v.get()->*k.move)(), 0);
        EXPECT_EQ(redrawn(), k.redraws);
        if (k.redraws) expect_top(bytes, k.top);
    }
}

TEST(ShowstrmScroll, DownStopsWithTheLastLineOnTop) {
    const std::string bytes = numbered(30) + "last"; // 31 lines
    viewed f(bytes);
    f.v->gotostart();
    for (int i = 0; i < 40; ++i) f.v->aheadaline();
    expect_top(bytes, 31);
    EXPECT_EQ(memplat::row_text(3).substr(0, 5), "last ");
    scribble();
    f.v->aheadaline();
    EXPECT_FALSE(redrawn());
}

TEST(ShowstrmScroll, EndPutsTheLastLineOnTheSecondToLastRow) {
    std::string bytes = numbered(200) + "the end";
    viewed f(bytes);
    f.v->gotostart();
    EXPECT_EQ(f.v->gotoend(), 0);
    EXPECT_EQ(memplat::row_text(24).substr(0, 8), "the end ");
    EXPECT_EQ(memplat::row_text(25), std::string(80, ' '));
    EXPECT_TRUE(page_model::shows_end_of_file());
    scribble();
    f.v->gotoend();
    EXPECT_FALSE(redrawn()) << "End again does nothing";
    f.v->backscreen();
    expect_top(bytes, 201 - 21 - 23);
    EXPECT_FALSE(page_model::shows_end_of_file());
}

// The moves back find their line through the index however far back it
// begins: 48 rows of 80-column lines span more than the window reaches back.
TEST(ShowstrmScroll, BackMovesReachFarOnFiftyRows) {
    memplat::reset(memplat::config{true, 50, true, false});
    dos::textmode(dos::C4350);
    std::mt19937 rng(3);
    std::string bytes;
    while (bytes.size() < 200000) {
        bytes += std::string(79, static_cast<char>('a' + rng() % 26));
        bytes += rng() % 3 ? "\r\n" : std::string(300, '\r') + "\n"; // CR runs lengthen lines
    }
    ASSERT_GT(reference_lines(bytes).size(), 600u);
    viewed f(bytes, "wide.txt", dos::C4350);
    f.v->gotostart();
    f.v->text_mode(50);
    int64_t top = 1;
    for (int i = 0; i < 10; ++i) f.v->aheadscreen(), top += 48;
    expect_top(bytes, top, 48);
    f.v->backscreen();
    expect_top(bytes, top - 48, 48);
    f.v->backaline();
    expect_top(bytes, top - 49, 48);
    f.v->aheadaline();
    f.v->aheadaline();
    expect_top(bytes, top - 47, 48);
}

// A new number of rows redraws the page on the screen: its top line stays,
// and only the rows below it come or go.
TEST(ShowstrmScroll, NewRowCountKeepsTheTopLine) {
    memplat::reset(memplat::config{true, 50, true, false});
    dos::textmode(dos::C4350);
    const std::string bytes = numbered(300);
    viewed f(bytes, "rows.txt", dos::C4350);
    f.v->gotostart();
    const int64_t tops[] = {1, 24, 47}; // the first three pages of 23 rows
    for (int64_t top : tops) {
        SCOPED_TRACE(top);
        f.v->text_mode(25);
        f.v->gotostart();
        for (int64_t t = 1; t < top; t += 23) f.v->aheadscreen();
        expect_top(bytes, top);
        for (int rows : {50, 43, 25, 43, 50}) {
            f.v->text_mode(static_cast<unsigned char>(rows));
            expect_top(bytes, top, rows - 2);
        }
    }
}

// start_at_byte points the window at the byte itself, with its display line;
// the next page begins exactly there.
TEST(ShowstrmScroll, StartAtByte) {
    const std::string bytes = page_model::growing_lines(30000, 120);
    const auto lines = reference_lines(bytes);
    viewed f(bytes);
    auto p = f.probe();
    f.v->gotostart();
    for (int64_t at : {1, 2, 8191, 8192, 8193, 16384, 16385, 29999}) {
        SCOPED_TRACE(at);
        p.go_to_byte(at);
        EXPECT_EQ(p.line(), page_model::line_of_byte(lines, at));
        EXPECT_EQ(p.offset(), (at - 1) % 8192);
        EXPECT_TRUE(p.window_matches(bytes));
        p.showpage();
        EXPECT_EQ(p.row_start(0), at);
        EXPECT_EQ(memplat::char_at(1, 3), bytes[at - 1] == '\n' ? ' ' : bytes[at - 1]);
    }
    p.go_to_byte(1);
    EXPECT_EQ(p.line(), 1);
}

// A file that shrinks or grows while it is viewed: every move still reads
// inside its window and shows the file's bytes or blanks, never stale ones.
// The viewer keeps the length it measured, and what is gone of it reads as
// NULs. Once Home has loaded the window again (the page was at the end),
// each text row shows bytes of the new file so read (from wherever the
// index, made for the old bytes, puts the row's start), then blanks; each
// hex row is that file's row for its label.
TEST(ShowstrmScroll, FileThatChangesSizeWhileViewed) {
    std::string bytes = numbered(5000);
    viewed f(bytes);
    f.v->gotostart();
    f.v->gotoend();
    const std::string now = numbered(10);
    f.file.replace(now);
    std::string seen = now;
    seen.resize(bytes.size(), '\0');
    auto shows_seen_bytes = [&](const std::string& row) {
        const std::string shown = row.substr(0, row.find_last_not_of(' ') + 1);
        return shown.find('\n') == std::string::npos && seen.find(shown) != std::string::npos;
    };
    bool hex = false;
    for (auto move :
         {&showstrm::gotostart, &showstrm::aheadscreen, &showstrm::gotoend, &showstrm::backscreen,
          &showstrm::backaline, &showstrm::aheadaline, &showstrm::gotoend, &showstrm::aheadscreen,
          &showstrm::hexmode, &showstrm::backscreen, &showstrm::gotoend, &showstrm::hexmode,
          &showstrm::gotostart, &showstrm::aheadscreen}) {
        (f.v.get()->*move)();
        hex ^= move == &showstrm::hexmode;
        for (int r = 3; r <= 25; ++r) {
            const std::string row = memplat::row_text(r);
            if (!hex) {
                EXPECT_TRUE(shows_seen_bytes(row)) << "row " << r << ": " << row;
                continue;
            }
            const std::string label = row.substr(1, 6);
            const int64_t first = label == "      " ? INT64_MAX : std::stoll(label, nullptr, 16);
            EXPECT_EQ(row, page_model::hex_row(seen, first)) << "row " << r;
        }
    }
    f.file.replace(numbered(20000));
    f.v->gotoend();
    expect_top(bytes, 5001 - 21);
}

} // namespace
