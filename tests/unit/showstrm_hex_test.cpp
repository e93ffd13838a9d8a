// The hexadecimal view: the row layout column by column, where each move puts
// the page, the switch to and from the text page, and the highlight.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"
#include "page_model.h"
#include "showstrm_probe.h"
#include "viewer/hex_row.h"

namespace {

std::string pattern(size_t size) {
    std::string s(size, ' ');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// The hex page whose first row begins at byte number `first`.
void expect_hex_page(const std::string& bytes, int64_t first, int rows = 23) {
    for (int r = 0; r < rows; ++r)
        ASSERT_EQ(memplat::row_text(r + 3), page_model::hex_row(bytes, first + 16 * r))
            << "row " << r + 3;
    EXPECT_EQ(page_model::shown_byte(), std::to_string(first));
    EXPECT_EQ(page_model::shown_line(), "N/A");
}

std::string label(int row) {
    return memplat::row_text(row).substr(1, 6);
}

// Small files, column by column: the label in columns 2-7, the pairs from
// 10 and from 36, the characters from 63 (every byte as it is); the rows
// past the end blank, all in the text's colour.
TEST(ShowstrmHex, SmallFilesColumnByColumn) {
    // A row: the label and pairs, then the characters from column 63.
    auto row = [](std::string left, const std::string& chars) {
        left.resize(62, ' ');
        left += chars;
        left.resize(80, ' ');
        return left;
    };
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows; // from row 3; the rest blank
    } cases[] = {
        {"a row and a part",
         "0123456789ABCDEFHello, world!\r\n",
         {row(" 000001  30 31 32 33 34 35 36 37   38 39 41 42 43 44 45 46", "0123456789ABCDEF"),
          row(" 000011  48 65 6c 6c 6f 2c 20 77   6f 72 6c 64 21 0d 0a", "Hello, world!\r\n")}},
        {"NUL and control bytes",
         std::string("A\0\x1a\xff", 4),
         {row(" 000001  41 00 1a ff", std::string("A\0\x1a\xff", 4))}},
        {"five bytes", "ABCDE", {row(" 000001  41 42 43 44 45", "ABCDE")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memplat::reset();
        viewed f(c.bytes);
        f.v->gotostart();
        EXPECT_EQ(f.v->hexmode(), 0);
        for (int r = 3; r <= 25; ++r) {
            const size_t i = static_cast<size_t>(r - 3);
            EXPECT_EQ(memplat::row_text(r), i < c.rows.size() ? c.rows[i] : std::string(80, ' '))
                << "row " << r;
            for (int col = 1; col <= 80; ++col)
                ASSERT_EQ(memplat::attr_at(col, r), 0x07) << "row " << r << ", column " << col;
        }
        EXPECT_EQ(page_model::shown_byte(), "1");
        EXPECT_EQ(page_model::shown_line(), "N/A");
        EXPECT_TRUE(page_model::shows_end_of_file());
    }
}

TEST(ShowstrmHex, EmptyFileShowsABlankPage) {
    viewed f("");
    f.v->gotostart();
    f.v->hexmode();
    expect_hex_page("", 1);
    for (auto move : {&showstrm::aheadscreen, &showstrm::backscreen, &showstrm::aheadaline,
                      &showstrm::backaline, &showstrm::gotoend, &showstrm::gotostart})
        EXPECT_EQ((f.v.get()->*move)(), 0);
    expect_hex_page("", 1);
}

TEST(ShowstrmHex, PagingAdvancesBy368Bytes) {
    const std::string bytes = pattern(40000);
    viewed f(bytes);
    f.v->gotostart();
    f.v->hexmode();
    EXPECT_EQ(label(3), "000001");
    EXPECT_EQ(label(4), "000011");
    f.v->aheadscreen();
    EXPECT_EQ(label(3), "000170") << "repeats the last byte of the first page";
    // On across several windows, then back: the bytes agree with their labels.
    int64_t first = 0x170;
    for (int i = 0; i < 60; ++i, first += 368) {
        ASSERT_EQ(f.v->aheadscreen(), 0);
        expect_hex_page(bytes, first + 368);
    }
    f.v->backaline();
    expect_hex_page(bytes, first - 16);
    f.v->aheadaline();
    f.v->aheadaline();
    expect_hex_page(bytes, first + 16);
    f.v->refreshscreen();
    expect_hex_page(bytes, first + 16);
    for (int i = 0; i < 30; ++i) f.v->backscreen();
    expect_hex_page(bytes, first + 16 - 30 * 368);
    f.v->gotostart();
    expect_hex_page(bytes, 1);
}

struct end_case {
    size_t size;
    const char* first_label;
    int last_row; // screen row of the last byte
};

TEST(ShowstrmHex, EndShowsTheLastByte) {
    const end_case cases[] = {
        {10000, "0025d0", 23}, // 20 full rows, then the last byte alone
        {4096, "000ec0", 23},  // a file of whole blocks
        {2100, "000801", 6},   // a last block of 52 bytes: its first byte begins the page
        {300, "000001", 21},
    };
    for (const end_case& k : cases) {
        SCOPED_TRACE(k.size);
        memplat::reset();
        const std::string bytes = pattern(k.size);
        viewed f(bytes);
        f.v->gotostart();
        f.v->hexmode();
        EXPECT_EQ(f.v->gotoend(), 0);
        EXPECT_EQ(label(3), k.first_label);
        expect_hex_page(bytes, std::stoll(k.first_label, nullptr, 16));
        EXPECT_TRUE(page_model::shows_end_of_file());
        const std::string last = memplat::row_text(k.last_row);
        EXPECT_NE(last.substr(62, 1), " ") << last;
        EXPECT_EQ(memplat::row_text(k.last_row + 1), std::string(80, ' '));
        EXPECT_EQ(f.v->gotoend(), 0) << "End again shows the same page";
        EXPECT_EQ(label(3), k.first_label);
    }
}

TEST(ShowstrmHex, DownPastTheEndChangesNothing) {
    viewed f(pattern(1000));
    f.v->gotostart();
    f.v->hexmode();
    f.v->gotoend();
    page_model::scribble();
    EXPECT_EQ(f.v->aheadaline(), 0);
    EXPECT_EQ(f.v->aheadscreen(), 0);
    EXPECT_FALSE(page_model::redrawn());
}

TEST(ShowstrmHex, SwitchKeepsThePlace) {
    const std::string bytes = page_model::growing_lines(5000, 97);
    const auto lines = reference_lines(bytes);
    viewed f(bytes);
    auto p = f.probe();
    f.v->gotostart();
    f.v->hexmode();
    EXPECT_EQ(label(3), "000001") << "from the first page";
    f.v->hexmode();
    EXPECT_EQ(page_model::shown_line(), "1");
    // A text page whose first byte is 1000 (as go-to-byte leaves it).
    p.go_to_byte(1000);
    p.showpage();
    EXPECT_EQ(f.v->hexmode(), 0);
    expect_hex_page(bytes, 0x3e0);
    EXPECT_EQ(f.v->hexmode(), 0);
    const int64_t top = page_model::line_of_byte(lines, 992);
    auto page = page_model::text_page(bytes, lines, top, 23);
    for (int r = 0; r < 23; ++r) EXPECT_EQ(memplat::row_text(r + 3), page[r]);
    EXPECT_EQ(page_model::shown_line(), std::to_string(top));
}

// A page that begins at any byte near the end (as go-to-byte or a search
// leaves it) pages on to rows whose bytes agree with their labels.
TEST(ShowstrmHex, UnalignedPageNearTheEnd) {
    const std::string bytes = pattern(9000);
    viewed f(bytes);
    auto p = f.probe();
    f.v->gotostart();
    f.v->hexmode();
    // Pages that reach past the end by 0, 4 and 6 bytes; the last cannot move.
    for (int64_t first : {8629, 8637, 8639, 8990}) {
        SCOPED_TRACE(first);
        p.go_to_byte(first);
        f.v->refreshscreen();
        expect_hex_page(bytes, first);
        const int64_t next = first + 368 - first % 16;
        EXPECT_EQ(f.v->aheadscreen(), 0);
        expect_hex_page(bytes, next <= 9000 ? next : first);
    }
}

TEST(ShowstrmHex, FoundTextIsHighlightedOnTheFirstRow) {
    for (int len : {3, 16, 30}) {
        SCOPED_TRACE(len);
        memplat::reset();
        viewed f(pattern(2000));
        auto p = f.probe();
        f.v->text_foreground(0x87);
        f.v->gotostart();
        f.v->hexmode();
        p.show_found(p.top_pos(), len); // the page's first byte
        f.v->refreshscreen();
        for (int c = 1; c <= 80; ++c) {
            int want = c >= 63 && c <= 62 + len && c < 80 ? 0x87 : 0x07;
            EXPECT_EQ(memplat::attr_at(c, 3), want) << "column " << c;
            EXPECT_EQ(memplat::attr_at(c, 4), 0x07) << "column " << c;
        }
        p.hide_found();
        f.v->text_foreground(0x1E);
        EXPECT_EQ(memplat::attr_at(63, 3), 0x1E) << "the new colour in hex";
        EXPECT_EQ(page_model::shown_line(), "N/A");
    }
}

// Numbers of seven digits and more are shown whole: into the blank columns
// beside their field first, then moving the rest of the row right so that a
// blank still parts the number from the first byte.
TEST(ShowstrmHex, LongByteNumbers) {
    struct number_case {
        int64_t number;
        const char* start; // the row's first 12 columns
        int first_pair, second_group, chars;
    };
    const number_case cases[] = {
        {0xabcdef, " abcdef  aa ", 9, 35, 62},
        {0x1000000, "1000000  aa ", 9, 35, 62},
        {0x12345678, "12345678 aa ", 9, 35, 62},
        {0x280000000, "280000000 aa ", 10, 36, 62},
        {0x1000000000, "1000000000 aa ", 11, 37, 62},
        {0x100000000000000, "100000000000000 aa ", 16, 40, 64},
        {0x7ffffffffffffff0, "7ffffffffffff", 16, 40, 64},
    };
    uint8_t bytes[16];
    std::memset(bytes, 0xaa, sizeof bytes);
    for (const number_case& k : cases) {
        SCOPED_TRACE(k.start);
        uint8_t text[80];
        viewer::hex_columns c = viewer::hex_row(k.number, bytes, 16, text);
        std::string row(reinterpret_cast<char*>(text), 80);
        EXPECT_EQ(row.substr(0, std::strlen(k.start)), k.start);
        EXPECT_EQ(c.first_pair, k.first_pair);
        EXPECT_EQ(c.second_group, k.second_group);
        EXPECT_EQ(c.chars, k.chars);
        // Sixteen pairs, each followed by a blank, then the characters.
        for (int i = 0; i < 16; ++i) {
            int at = i < 8 ? c.first_pair + 3 * i : c.second_group + 3 * (i - 8);
            EXPECT_EQ(row.substr(at, 3), "aa ") << i;
        }
        EXPECT_EQ(row.substr(c.chars, 16), std::string(16, '\xaa'));
        EXPECT_LE(c.chars + 16, 80);
    }
}

// Eight bytes a row (screens narrower than 80 columns): a row fits the
// narrowest screen, 40 columns, for any file below 16 TB; from eight digits
// the pairs stand as words of two.
TEST(ShowstrmHex, EightByteRowsFitFortyColumns) {
    struct number_case {
        int64_t number;
        const char* row; // its first 40 columns
    };
    const uint8_t bytes[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    const number_case cases[] = {
        {0x10, " 000010 41 42 43 44 45 46 47 48 ABCDEFGH"},
        {0xfffff8, " fffff8 41 42 43 44 45 46 47 48 ABCDEFGH"},
        {0x1000000, "1000000 41 42 43 44 45 46 47 48 ABCDEFGH"},
        {0x10000000, "10000000 4142 4344 4546 4748 ABCDEFGH   "},
        {0x1000000000, "1000000000 4142 4344 4546 4748 ABCDEFGH "},
        {0xfffffffff8, "fffffffff8 4142 4344 4546 4748 ABCDEFGH "},
        {0xffffffffff8, "ffffffffff8 4142 4344 4546 4748 ABCDEFGH"},
    };
    for (const number_case& k : cases) {
        uint8_t text[80];
        const viewer::hex_columns c = viewer::hex_row(k.number, bytes, 8, text, 8);
        const std::string row(reinterpret_cast<char*>(text), 80);
        EXPECT_EQ(row.substr(0, 40), k.row);
        EXPECT_EQ(row.substr(40), std::string(40, ' ')) << k.row;
        EXPECT_EQ(row.substr(static_cast<size_t>(c.chars), 8), "ABCDEFGH");
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(row.substr(static_cast<size_t>(c.pair(i)), 2),
                      std::string(1, "0123456789abcdef"[bytes[i] >> 4]) + "" +
                          "0123456789abcdef"[bytes[i] & 15])
                << k.row << " " << i;
    }
}

} // namespace
