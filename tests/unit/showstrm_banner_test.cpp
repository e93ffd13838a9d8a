// The menu line, the status line and the loading row: texts, fields and
// attributes, cell by cell.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"

namespace {

// A row of 80 blanks with texts placed at 1-based columns.
std::string placed(std::initializer_list<std::pair<int, std::string>> texts) {
    std::string row(80, ' ');
    // Columns are 1-based and string indexes 0-based, hence the minus one: "Byte" at column 16
    // overwrites indexes 15 to 18. A text that runs past column 80 makes the row longer than 80,
    // so the comparison with the screen row fails.
    for (const auto& t : texts) row.replace(t.first - 1, t.second.size(), t.second);
    return row;
}

// Builds the expected row for values that fit their fields. Numbers are left-aligned right behind
// their labels: "Total Lines=" is 12 characters from column 40, so the total begins at 52, and
// "Filelength=" puts the length at 72 in the same way.
std::string status_row(const std::string& name, const std::string& byte, const std::string& line,
                       const std::string& total, const std::string& length) {
    std::string row = placed({{2, name},
                              {16, "Byte"},
                              {21, byte},
                              {29, "Line"},
                              {34, line},
                              {40, "Total Lines="},
                              {52, total},
                              {61, "Filelength="},
                              {72, length}});
    // Column 80 holds the terminator only when the length leaves it free. A nine-digit length from
    // column 72 would fill it.
    if (row[79] == ' ') row[79] = '\0'; // the terminator of the status text
    return row;
}

// 12 + 13 + 6 = 31 bytes, the length the tests expect. The last LF opens one more, empty line, so
// the total is 4 rather than 3.
const std::string sample = "hello\tworld\nsecond line\r\nthird\n";

TEST(ShowstrmBanner, StatusLineFields) {
    viewed f(sample, "a.txt");
    f.v->gotostart();
    EXPECT_EQ(memplat::row_text(2), status_row("a.txt", "1", "1", "4", "31"));
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(memplat::attr_at(c, 2), 0x3F) << c;

    memplat::reset();
    viewed empty("", "empty");
    empty.v->gotostart();
    EXPECT_EQ(memplat::row_text(2), status_row("empty", "1", "1", "1", "0"));
}

TEST(ShowstrmBanner, LongNumbersPushWhatFollowsAndLeaveNoTrace) {
    viewed f(sample, "a.txt");
    f.v->gotostart();
    auto p = f.probe();
    // Eight digits from column 21 fill the field up to column 28, next to "Line" at 29. The label
    // has to move to column 30 to keep a blank between them.
    p.set_byte_text("12345678");
    f.v->show_bbanner();
    EXPECT_EQ(memplat::row_text(2).substr(15, 18), "Byte 12345678 Line");
    p.set_byte_text("9");
    // Ten digits behind "Filelength=" would run from column 61 to 81, one past the edge. With
    // "Size=" the text ends at column 75.
    p.set_length_text("5368709120");
    f.v->show_bbanner();
    EXPECT_EQ(memplat::row_text(2).substr(15, 17), "Byte 9       Line") << "no digit left over";
    EXPECT_EQ(memplat::row_text(2).substr(60, 15), "Size=5368709120")
        << "a length too long for its label gets the short one";
}

TEST(ShowstrmBanner, SecondFileWithAShorterName) {
    viewed first(sample, "longer_name.c");
    first.v->gotostart();
    temp_file second("x", "b.c");
    int h = -1;
    // The test opens this handle itself, passes it to the viewer's open, and closes it after the
    // last check.
    ASSERT_EQ(dos::_dos_open(second.path().c_str(), dos::O_READ, &h), 0);
    first.v->open(second.path().c_str(), h);
    first.v->gotostart();
    // The old name covered columns 2 to 14, so the comparison also proves that the cells behind
    // the shorter name were blanked. One byte without a line end counts as one line.
    EXPECT_EQ(memplat::row_text(2), status_row("b.c", "1", "1", "1", "1"));
    dos::close(h);
}

TEST(ShowstrmBanner, NameIsTheLastComponentShortenedWithAMark) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/docs/README.TXT", "README.TXT"},
        {"plain", "plain"},
        {"", ""},
        {"dir/", ""},
        {"/x/thirteen_char", "thirteen_char"},
        {"/x/a_very_long_file_name.txt", "a_very~me.txt"},
        // Counted in characters shown, not in the bytes that encode them.
        {"/x/\xc3\xa9t\xc3\xa9_\xc3\xa0_la_plage.txt", "\x82t\x82_\x85_~ge.txt"},
        {"/x/r\xc3\xa9sum\xc3\xa9s.txt", "r\x82sum\x82s.txt"},
    };
    for (const auto& k : cases) {
        // Room for 13 characters and the terminator. A longer name keeps its first six and last
        // six characters around the "~", which makes 13 again.
        char out[14];
        showstrm::short_name(k.first, out);
        EXPECT_STREQ(out, k.second) << k.first;
    }
}

TEST(ShowstrmBanner, MenuLineWithEndOfFileOrTheProgramMark) {
    // The labels fill columns 1 to 67. Either ending is 13 characters long and completes the row
    // to 80.
    const std::string labels =
        " Files Drive Options Colors Help Exit     PgUp PgDn Home End \x18 \x19   ";
    // The expected colours as a map: K for the key attribute, a dot for the menu's own. In the
    // menu names only the first letter is K, while columns 43 to 64 are K throughout, blanks
    // included.
    auto key_columns = [](bool eof) {
        std::string s(80, '.');
        for (int c : {2, 8, 14, 22, 29, 34}) s[c - 1] = 'K';
        for (int c = 43; c <= 64; ++c) s[c - 1] = 'K';
        if (eof)
            for (int c = 68; c <= 80; ++c) s[c - 1] = 'K';
        return s;
    };
    auto attrs = [] {
        std::string s;
        for (int c = 1; c <= 80; ++c) {
            uint8_t a = memplat::attr_at(c, 1);
            // An attribute that is neither of the two becomes "?", which no expected map contains.
            s += a == 0x34 ? 'K' : a == 0x3E ? '.' : '?';
        }
        return s;
    };
    memplat::reset();
    viewed small(sample);
    small.v->gotostart();
    EXPECT_EQ(memplat::row_text(1), labels + "END OF FILE  ");
    EXPECT_EQ(attrs(), key_columns(true));

    std::string long_file;
    // Thirty lines do not fit the page's 23 text rows, so the first page ends inside the file.
    for (int i = 0; i < 30; ++i) long_file += "line\n";
    memplat::reset();
    viewed big(long_file);
    big.v->gotostart();
    EXPECT_EQ(memplat::row_text(1), labels + " QOB - 2026  ");
    EXPECT_EQ(attrs(), key_columns(false));
}

// Clicks and drawing come from one table: a click on any character of the
// menu line's labels is a key, a click on a blank or on the mark is none.
TEST(ShowstrmBanner, ClicksLandOnWhatIsDrawn) {
    viewed f(sample, "a.txt");
    f.v->gotostart();
    const std::string menu = memplat::row_text(1);
    for (int column = 1; column <= 80; ++column) {
        // The sample fits on one page, so "END OF FILE" stands from column 68 on; the bound keeps
        // its letters from counting as labels.
        const bool label = column < 68 && menu[column - 1] != ' ';
        EXPECT_EQ(viewer::banner::key_at(column, 80) != 0, label) << "column " << column;
    }
}

TEST(ShowstrmBanner, PageEndingExactlyAtTheLastByteIsTheEnd) {
    viewed f(std::string(23 * 80, 'e')); // 23 full rows, no line end
    f.v->gotostart();
    EXPECT_NE(memplat::row_text(1).find("END OF FILE"), std::string::npos);
    memplat::reset();
    // One byte more needs a 24th row, so the page no longer reaches the file's end.
    viewed g(std::string(23 * 80 + 1, 'e'));
    g.v->gotostart();
    EXPECT_NE(memplat::row_text(1).find(" QOB - "), std::string::npos);
}

TEST(ShowstrmBanner, KeyColourKeepsTheMenuBackground) {
    viewed f(sample);
    auto p = f.probe();
    EXPECT_EQ(p.key_attr(), 0x34);
    f.v->topbanner_background(0x1E);
    f.v->key_foreground(0x04);
    // The key attribute joins the menu line's background half with the key's foreground half: 0x1E
    // and 0x04 give 0x14. Column 2 is the F of "Files", column 1 a plain blank.
    EXPECT_EQ(p.key_attr(), 0x14);
    EXPECT_EQ(memplat::attr_at(2, 1), 0x14);
    EXPECT_EQ(memplat::attr_at(1, 1), 0x1E);
    f.v->topbanner_background(0x3E);
    f.v->key_foreground(0x04);
    EXPECT_EQ(p.key_attr(), 0x34);
}

// A menu-line colour changed while the page shows the file's end: the next
// page that ends inside the file brings the program mark back, in either view.
TEST(ShowstrmBanner, ColourChangeAtTheEndLeavesNoStaleEndOfFile) {
    std::string long_file;
    // 500 bytes in 100 lines are more than one page in both views: text shows 23 lines, hex 23
    // rows of 16 bytes, or 368.
    for (int i = 0; i < 100; ++i) long_file += "line\n";
    for (bool hex : {false, true}) {
        SCOPED_TRACE(hex ? "hex" : "text");
        memplat::reset();
        viewed f(long_file);
        f.v->gotostart();
        if (hex) f.v->hexmode();
        for (int (showstrm::*setter)(int) :
             {&showstrm::topbanner_foreground, &showstrm::key_foreground}) {
            // Each pass finishes at the start of the file, so the second setter needs the move to
            // the end again.
            f.v->gotoend();
            ASSERT_NE(memplat::row_text(1).find("END OF FILE"), std::string::npos);
            (f.v.get()->*setter)(setter == &showstrm::key_foreground ? 0x04 : 0x3E);
            EXPECT_NE(memplat::row_text(1).find("END OF FILE"), std::string::npos);
            f.v->gotostart();
            EXPECT_NE(memplat::row_text(1).find(" QOB - "), std::string::npos);
        }
    }
}

TEST(ShowstrmBanner, MarkColourByMode) {
    const std::pair<int, int> cases[] = {{3, 0x7F}, {64, 0x7F}, {7, 0x01}, {2, 0x01}, {1, 0x7F}};
    for (const auto& k : cases) {
        memplat::reset();
        auto v = make_viewer(k.first);
        EXPECT_EQ(showstrm_probe{*v}.mark_attr(), k.second) << "mode " << k.first;
    }
}

// The total's place while the index is built: the same width whatever the
// percentage, so that nothing after it moves as the pass goes on.
TEST(ShowstrmBanner, ProgressTextKeepsItsWidth) {
    const struct {
        int64_t done, total;
        const char* text;
    } cases[] = {{0, 1000, "loading  0%"},   {250, 1000, "loading 25%"},
                 {999, 1000, "loading 99%"}, {1000, 1000, "loading 99%"},
                 {5, 0, "loading  0%"},      {int64_t{1} << 40, int64_t{1} << 41, "loading 50%"}};
    // The result is capped at 99 even when done equals total, since a third digit would not fit
    // the 11 characters and terminator of the buffer. A total of 0 gives 0%, and a single digit is
    // padded with a blank.
    for (const auto& c : cases) {
        char text[12];
        showstrm::progress_text(c.done, c.total, text);
        EXPECT_STREQ(text, c.text) << c.done << " of " << c.total;
    }
}

} // namespace
