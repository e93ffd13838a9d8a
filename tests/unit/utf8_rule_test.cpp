// The UTF-8 text mode's display-line rule: small files with the rows a user
// should see, then the kernels against the plain reference on every
// instruction set, split anywhere, and the look back at a block's start.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <locale.h>
#include <string>
#include <vector>

#include "tests/unit/scan_test_data.h"
#include "tests/unit/utf8_reference.h"
#include "text/utf8_rule.h"

namespace {

using engine::scan_isa;
using utf8_reference::text_kind;

const uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The rows of a file, each as the bytes it shows.
std::vector<std::string> rows_of(const std::string& s) {
    std::vector<std::string> rows;
    for (const auto& l : utf8_reference::lines(s))
        rows.push_back(s.substr(l.first, l.end - l.first));
    return rows;
}

TEST(Utf8Rule, SmallFilesShowTheRowsAUserExpects) {
    const std::string a79(79, 'a'), a78(78, 'a');
    const std::string cyrillic = repeat("\xd0\xb4", 100); // 100 letters, 200 bytes
    const std::string han = "\xe4\xb8\xad", emoji = "\xf0\x9f\x98\x80", acute = "\xcc\x81";
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;
    } files[] = {
        {"accents", "Voc\xc3\xaa ser\xc3\xa1\n", {"Voc\xc3\xaa ser\xc3\xa1", ""}},
        {"Cyrillic wraps after 80 letters, not 40",
         cyrillic,
         {cyrillic.substr(0, 160), cyrillic.substr(160)}},
        {"a wide character that fits the row's last two cells", a78 + han + "b", {a78 + han, "b"}},
        {"a wide character in the row's last cell moves on", a79 + han + "b", {a79, han + "b"}},
        {"emoji are wide too", a79 + emoji, {a79, emoji}},
        {"forty CJK characters fill a row", repeat(han, 40), {repeat(han, 40), ""}},
        {"a combining mark takes no cell, even after a full row",
         repeat("e" + acute, 80) + "x",
         {repeat("e" + acute, 80), "x"}},
        {"a mark at a line's start takes a cell",
         a79 + "e" + acute + "y\n" + acute + "z",
         {a79 + "e" + acute, "y", acute + "z"}},
        {"a full row, then CR LF", std::string(80, 'x') + "\r\n", {std::string(80, 'x'), "\r", ""}},
        {"TAB after a wide character", han + "\tx", {han + "\tx"}},
        {"bytes that are not UTF-8 take a cell each",
         std::string(76, 'a') + "\xff\x80\xe4\xb8" + "b",
         {std::string(76, 'a') + "\xff\x80\xe4\xb8", "b"}},
        {"an overlong form, a surrogate, past U+10FFFF: a cell a byte",
         std::string(68, 'a') + "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80" + "bc",
         {std::string(68, 'a') + "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80", "bc"}},
        {"a truncated sequence at the end", "ab\xe4\xb8", {"ab\xe4\xb8"}},
        {"a BOM takes no cell",
         "\xef\xbb\xbf" + std::string(80, 'x'),
         {"\xef\xbb\xbf" + std::string(80, 'x'), ""}},
        {"a C1 control takes one cell",
         std::string(79, 'a') + "\xc2\x85" + "b",
         {std::string(79, 'a') + "\xc2\x85", "b"}},
        {"CR LF", "\xc3\xa9\r\n\xc3\xa9", {"\xc3\xa9\r", "\xc3\xa9"}},
        {"an empty file", "", {""}},
    };
    for (const auto& f : files) {
        EXPECT_EQ(rows_of(f.bytes), f.rows) << f.what;
        const int64_t total = static_cast<int64_t>(f.rows.size());
        engine::utf8_state s;
        EXPECT_EQ(1 + engine::count_breaks_utf8(bytes_of(f.bytes), f.bytes.size(), f.bytes.size(),
                                                80, &s),
                  total)
            << f.what;
    }
}

// The breaks of s (placed at p) from `column` at `width`: the reference's
// (text from its first byte), and the kernel's counting it in two runs cut
// at `cut`, with the state it ends in.
struct cut_count {
    int64_t got = 0, want = 0;
    engine::utf8_state st;
    int want_column = 0;
};
cut_count count_cut_in_two(scan_isa isa, const std::string& s, const uint8_t* p, size_t cut,
                           int width, int column) {
    cut_count c;
    c.want_column = column;
    utf8_reference::walk(
        s, 0, width, &c.want_column, [](size_t, size_t) {},
        [&](size_t, utf8_reference::break_kind) { ++c.want; });
    const size_t n = s.size();
    c.st.column = column;
    c.got = engine::count_breaks_utf8_isa(isa, p, cut, n, width, &c.st);
    c.got += engine::count_breaks_utf8_isa(isa, p + cut, n - cut, n - cut, width, &c.st);
    return c;
}

// Random text of every kind, every length up to a few KB, any width and
// start column, cut in two anywhere; the text ends where an unreadable page
// begins, so that a kernel reading past it crashes the test.
TEST(Utf8Rule, CountMatchesReference) {
    std::mt19937 rng(3);
    scan_test::guarded_bytes mem(16384);
    const text_kind kinds[] = {text_kind::mixed, text_kind::wide_lines, text_kind::marks,
                               text_kind::broken, text_kind::any};
    for (scan_isa isa : scan_test::usable_isas()) {
        SCOPED_TRACE(engine::scan_isa_name(isa));
        for (text_kind kind : kinds) {
            for (int round = 0; round < 400; ++round) {
                const size_t n = round < 100 ? static_cast<size_t>(round) : rng() % 6000;
                const std::string s = utf8_reference::random_text(rng, kind, n);
                const uint8_t* p = mem.place(s);
                const int widths[] = {80, 80, 80, 72, 100, 75, 2, 9};
                const int width = widths[rng() % 8];
                const int column = static_cast<int>(rng() % width);
                const size_t cut = n ? rng() % (n + 1) : 0;
                const cut_count c = count_cut_in_two(isa, s, p, cut, width, column);
                ASSERT_EQ(c.got, c.want) << n << " bytes cut at " << cut << ", width " << width
                                         << ", column " << column << ", round " << round;
                ASSERT_EQ(c.st.column, c.want_column) << n << " bytes, round " << round;
                ASSERT_EQ(c.st.carry, 0);
            }
        }
    }
}

// Text of the scripts whose characters the kernels take from tables of
// their own (every 2-byte character, the emoji planes' blocks): Hebrew and
// Arabic with their points and other marks of 2 bytes, emoji with skin
// tones, joiners, flags and variation selectors, symbols of E2, marks after
// invisible characters, at a line's start and after a CR; counted and
// skipped against the reference on every instruction set.
TEST(Utf8Rule, ScriptsOfTheTablesMatchReference) {
    static const char* const pieces[] = {
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",                 // Hebrew letters
        "\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9", // with points (D6, D7 marks)
        "\xd9\x85\xd9\x8e\xd8\xb1\xd9\x92",                 // Arabic with harakat
        "\xd8\x80",                                         // an Arabic number sign (invisible)
        "\xd8\x9c",                                         // the Arabic letter mark (invisible)
        "\xdb\xb1\xdb\x96",                                 // a Persian digit, a small ligature
        "\xdc\x90\xdc\xb0",                                 // Syriac and its mark
        "\xde\x80\xde\xa6",                                 // Thaana and its mark
        "\xce\xb1\xcd\x82",                                 // Greek and a mark of CD
        "\xd2\x83",                                         // a Cyrillic mark of D2
        "\xcc\x81",                                         // a mark alone
        "\xe2\x80\x8b",                                     // an invisible one
        "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd",                 // a thumb with its skin tone
        "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x92\xbb",     // joined
        "\xf0\x9f\x87\xba\xf0\x9f\x87\xb3",                 // a flag
        "\xe2\x9d\xa4\xef\xb8\x8f",                         // with a variation selector
        "\xf0\x9f\xa4\x94",                                 // U+1F914
        "\xf0\x9f\xab\xa0",                                 // U+1FAE0
        "\xf0\x9f\x80\x84",                                 // a mahjong tile (wide)
        "\xf0\x9f\x84\x90",                                 // an enclosed letter (narrow)
        "\xf0\x9f\xaf\xb0",                                 // U+1FBF0, a legacy digit
        "\xe2\x9c\xa8",
        "\xe2\xad\x90",
        "\xe2\x98\x95",
        "\xe4\xb8\xad",
        "ok",
        " ",
        " ",
        "\t",
        "\n",
        "\r",
        "\r\n",
    };
    std::mt19937 rng(11);
    scan_test::guarded_bytes mem(16384);
    for (scan_isa isa : scan_test::usable_isas()) {
        SCOPED_TRACE(engine::scan_isa_name(isa));
        for (int round = 0; round < 600; ++round) {
            std::string s;
            const size_t n = rng() % 5000;
            while (s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
            const uint8_t* p = mem.place(s);
            const int widths[] = {80, 80, 72, 100, 75, 40};
            const int width = widths[rng() % 6];
            const int column = static_cast<int>(rng() % width);
            const size_t cut = rng() % (s.size() + 1);
            const cut_count c = count_cut_in_two(isa, s, p, cut, width, column);
            ASSERT_EQ(c.got, c.want) << s.size() << " bytes cut at " << cut << ", width " << width
                                     << ", column " << column << ", round " << round;
            ASSERT_EQ(c.st.column, c.want_column) << "round " << round;
            // The skip to a line stops where the reference's line begins.
            const std::vector<size_t> starts = utf8_reference::line_starts(s, width);
            if (starts.empty()) continue;
            const int64_t wanted = 1 + static_cast<int64_t>(rng() % starts.size());
            engine::utf8_state from;
            int64_t left = wanted;
            ASSERT_EQ(engine::skip_breaks_utf8_isa(isa, p, s.size(), s.size(), width, &from, &left),
                      starts[static_cast<size_t>(wanted - 1)])
                << "break " << wanted << ", round " << round;
        }
    }
}

// Each sequence, valid or broken, at every place around the seams of the
// chunks, from every column of a row's end; and rows filled just before
// zero-width characters that must join them, a chunk of them included.
TEST(Utf8Rule, SequencesAcrossChunkEnds) {
    const std::string zwsp = "\xe2\x80\x8b", acute = "\xcc\x81";
    const std::string pieces[] = {
        "\xe4\xb8\xad",
        "\xe4\xb8",
        "\xf0\x9f\x98\x80",
        "\xf0\x9f\x98",
        "\xc3\xa9",
        "\xc3",
        "\xff",
        "\xc0\xaf",
        "\xe0\x80\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\xe3\x82\x99",
        acute,
        zwsp,
        "\xc2\x85",
        "\xee\x80\x80" + acute,
        // Second bytes at the edges of their leads' ranges, valid and not.
        "\xe0\xa0\x80",
        "\xe0\x9f\xbf",
        "\xed\x9f\xbf",
        "\xf0\x90\x80\x80",
        "\xf0\x8f\xbf\xbf",
        "\xf4\x8f\xbf\xbf",
        "\xc1\xbf",
        "\xf5\x80\x80\x80",
        // The edges of the emoji looked up together, and of the pairs with
        // their own slots.
        "\xf0\x9f\x8b\xbf",
        "\xf0\x9f\x8c\x80",
        "\xf0\x9f\x9b\xbf",
        "\xf0\x9f\x9c\x80",
        "\xe3\x80\x80",
        "\xef\xbc\x80",
        "\xe2\x81\xa0",
        // Line ends and TABs beside the chunks of plain bytes, a mark at a
        // line's start.
        "\t",
        "\t\t\t",
        "\r",
        "\r\n",
        "\n" + acute,
    };
    std::vector<std::string> texts;
    for (const std::string& piece : pieces)
        for (int at = 0; at < 140; ++at)
            texts.push_back(std::string(static_cast<size_t>(at), 'x') + piece + "\xe4\xb8\xad" +
                            std::string(70, 'y') + piece + std::string(90, 'z'));
    for (int k = 0; k < 60; ++k)
        for (const std::string& after : {acute + "x", std::string("x"), std::string("\r") + acute})
            texts.push_back(std::string(80 + k % 3, 'o') + repeat(zwsp, k) + after +
                            std::string(120, 'q'));
    for (scan_isa isa : scan_test::usable_isas()) {
        SCOPED_TRACE(engine::scan_isa_name(isa));
        for (const std::string& s : texts)
            for (int column : {0, 1, 60, 78, 79, 80}) {
                const utf8_reference::count_result want = [&] {
                    int c = column;
                    utf8_reference::count_result r;
                    utf8_reference::walk(
                        s, 0, 80, &c, [](size_t, size_t) {},
                        [&](size_t, utf8_reference::break_kind) { ++r.breaks; });
                    r.column = c;
                    return r;
                }();
                engine::utf8_state st;
                st.column = column;
                const int64_t got =
                    engine::count_breaks_utf8_isa(isa, bytes_of(s), s.size(), s.size(), 80, &st);
                ASSERT_EQ(got, want.breaks) << s.size() << " bytes from column " << column;
                ASSERT_EQ(st.column, want.column) << s.size() << " bytes from column " << column;
            }
    }
}

std::string utf8_of(char32_t u) {
    std::string s;
    if (u < 0x800) {
        s += static_cast<char>(0xC0 | u >> 6);
    } else if (u < 0x10000) {
        s += static_cast<char>(0xE0 | u >> 12);
        s += static_cast<char>(0x80 | (u >> 6 & 63));
    } else {
        s += static_cast<char>(0xF0 | u >> 18);
        s += static_cast<char>(0x80 | (u >> 12 & 63));
        s += static_cast<char>(0x80 | (u >> 6 & 63));
    }
    s += static_cast<char>(0x80 | (u & 63));
    return s;
}

// Every code point of the planes most text uses (a sample of the others)
// takes its cells in the kernels: at a line's start, where it ends a chunk
// (its last bytes in the next), and twice more in the next chunk so that a
// wide one reaches the row's last cell. The columns and breaks tell the four
// classes apart; CRs after them keep the chunks whole.
TEST(Utf8Rule, EveryCharacterTakesItsCells) {
    std::vector<char32_t> codes;
    for (char32_t u = 0x80; u < 0x110000; ++u)
        if ((u < 0xD800 || u > 0xDFFF) && (u < 0x10000 || (u >> 12) == 0x1F || u % 97 == 0))
            codes.push_back(u);
    scan_test::guarded_bytes mem(512);
    const std::vector<scan_isa> isas = scan_test::usable_isas();
    for (char32_t u : codes) {
        const std::string c = utf8_of(u);
        const std::string s =
            std::string(61, 'x') + "\n" + c + std::string(76, 'a') + c + c + std::string(70, '\r');
        int want_column = 0;
        int64_t want = 0;
        utf8_reference::walk(
            s, 0, 80, &want_column, [](size_t, size_t) {},
            [&](size_t, utf8_reference::break_kind) { ++want; });
        const uint8_t* p = mem.place(s);
        for (scan_isa isa : isas) {
            engine::utf8_state st;
            ASSERT_EQ(engine::count_breaks_utf8_isa(isa, p, s.size(), s.size(), 80, &st), want)
                << engine::scan_isa_name(isa) << std::hex << " U+" << static_cast<uint32_t>(u);
            ASSERT_EQ(st.column, want_column)
                << engine::scan_isa_name(isa) << std::hex << " U+" << static_cast<uint32_t>(u);
        }
    }
}

TEST(Utf8Rule, SkipStopsWhereTheWantedLineBegins) {
    std::mt19937 rng(8);
    scan_test::guarded_bytes mem(16384);
    const text_kind kinds[] = {text_kind::mixed, text_kind::wide_lines, text_kind::marks,
                               text_kind::broken};
    for (scan_isa isa : scan_test::usable_isas()) {
        SCOPED_TRACE(engine::scan_isa_name(isa));
        for (text_kind kind : kinds) {
            for (int round = 0; round < 300; ++round) {
                const size_t n = rng() % 5000;
                const std::string s = utf8_reference::random_text(rng, kind, n);
                const uint8_t* p = mem.place(s);
                const int width = round % 4 ? 80 : 40;
                // Where each line after a break begins.
                const std::vector<size_t> starts = utf8_reference::line_starts(s, width);
                const utf8_reference::count_result all = utf8_reference::count(s, width);
                const int64_t wanted = static_cast<int64_t>(rng() % (starts.size() + 3)) - 1;
                engine::utf8_state st;
                int64_t left = wanted;
                const size_t got = engine::skip_breaks_utf8_isa(isa, p, n, n, width, &st, &left);
                if (wanted >= 1 && wanted <= static_cast<int64_t>(starts.size())) {
                    ASSERT_EQ(left, 0) << "round " << round;
                    ASSERT_EQ(got, starts[static_cast<size_t>(wanted - 1)])
                        << "break " << wanted << " of " << starts.size() << ", round " << round;
                    // The lines go on from there as the state left says.
                    const size_t after =
                        utf8_reference::line_starts(s, width, got, st.column).size();
                    ASSERT_EQ(static_cast<int64_t>(after),
                              static_cast<int64_t>(starts.size()) - wanted);
                } else if (wanted > 0) {
                    ASSERT_EQ(left, wanted - static_cast<int64_t>(starts.size()));
                    ASSERT_EQ(got, n);
                    ASSERT_EQ(st.column, all.column);
                } else {
                    ASSERT_EQ(got, 0u);
                }
            }
        }
    }
}

// Block by block, as the index pass counts: each character in the block of
// its first byte, and the bytes it takes from the next block are exactly
// those the look back at that block's start finds.
TEST(Utf8Rule, BlocksCarryTheCharacterThatCrossesTheirEnd) {
    std::mt19937 rng(12);
    const text_kind kinds[] = {text_kind::mixed, text_kind::wide_lines, text_kind::broken};
    for (text_kind kind : kinds) {
        const std::string s = utf8_reference::random_text(rng, kind, 40 * 2048 + 99);
        const std::vector<utf8_reference::entry> want = utf8_reference::index(s);
        engine::utf8_state st;
        int64_t line = 1;
        for (size_t at = 0, b = 1; at < s.size(); at += 2048, ++b) {
            const size_t n = std::min<size_t>(2048, s.size() - at);
            ASSERT_EQ(engine::utf8_carry_at(bytes_of(s) + at, at, s.size() - at), st.carry)
                << "at " << at;
            line += engine::count_breaks_utf8(bytes_of(s) + at, n, s.size() - at, 80, &st);
            ASSERT_EQ(line, want[b].line) << "block " << b;
            ASSERT_EQ(st.column, want[b].column) << "block " << b;
        }
    }
}

TEST(Utf8Rule, CarryLooksBackAtMostThreeBytes) {
    const struct {
        const char* bytes;
        size_t at;
        int carry;
    } rows[] = {
        {"\xf0\x9f\x98\x80", 1, 3},
        {"\xf0\x9f\x98\x80", 3, 1},
        {"\xe4\xb8\xad", 2, 1},
        {"\xe4\xb8\xad", 3, 0},
        {"\xe4\xb8x", 1, 0},
        {"\x80\x80\x80\x80", 3, 0},
        {"a\x80", 1, 0},
        {"\xc3\xa9\xa9", 2, 0},
        {"\xed\xa0\x80", 1, 0},
    };
    for (const auto& r : rows) {
        const std::string s = r.bytes;
        EXPECT_EQ(engine::utf8_carry_at(bytes_of(s) + r.at, r.at, s.size() - r.at), r.carry)
            << r.at << " bytes into a sequence";
    }
}

TEST(Utf8Rule, CharactersAndTheirClasses) {
    const struct {
        const char* bytes;
        int length;
        char32_t code;
        dos::char_class kind;
    } rows[] = {
        {"a", 1, 'a', dos::char_class::narrow},
        {"\xc3\xb6", 2, 0xF6, dos::char_class::narrow},
        {"\xd0\xb4", 2, 0x434, dos::char_class::narrow},
        {"\xe4\xb8\xad", 3, 0x4E2D, dos::char_class::wide},
        {"\xf0\x9f\x98\x80", 4, 0x1F600, dos::char_class::wide},
        {"\xcc\x81", 2, 0x301, dos::char_class::mark},
        {"\xef\xbb\xbf", 3, 0xFEFF, dos::char_class::invisible},
        {"\xe2\x80\x8d", 3, 0x200D, dos::char_class::invisible},
        {"\xc2\x85", 2, 0x85, dos::char_class::nonprinting},
        {"\xcd\xb8", 2, 0x378, dos::char_class::nonprinting}, // unassigned
        {"\xc0\xaf", 1, 0xC0, dos::char_class::narrow},       // overlong: a byte
        {"\xf4\x90\x80\x80", 1, 0xF4, dos::char_class::narrow},
    };
    for (const auto& r : rows) {
        const std::string s = r.bytes;
        const engine::utf8_char c = engine::utf8_char_at(bytes_of(s), s.size());
        EXPECT_EQ(c.bytes, r.length) << s;
        EXPECT_EQ(c.code, r.code) << s;
        EXPECT_EQ(c.kind, r.kind) << s;
    }
}

// The class table against an independent source, the C library's wcwidth
// under C.UTF-8, over every code point: width 2 is wide, 1 narrow, 0
// invisible or a mark (the C library does not tell the two apart), -1
// nonprinting. Where the table knowingly differs, the range is listed here
// with the reason; there is none with this system's C library (glibc 2.36,
// Unicode 14.0, the data the table was made from). A C library with the
// data of another Unicode version disagrees on the code points assigned in
// between: the test then says so and skips.
TEST(Utf8Rule, TheClassTableGivesTheCLibrarysWidths) {
    struct difference {
        char32_t first, last;
        dos::char_class table;
        const char* reason;
    };
    const std::vector<difference> known_differences = {};
    const locale_t c_utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (!c_utf8) GTEST_SKIP() << "no C.UTF-8 locale here";
    const locale_t before = ::uselocale(c_utf8);
    auto width = [](char32_t u) { return ::wcwidth(static_cast<wchar_t>(u)); };
    // U+1FAE0 came with Unicode 14.0, U+1FAE8 with 15.0.
    const bool same_data = width(0x1FAE0) == 2 && width(0x1FAE8) == -1;
    std::vector<std::string> wrong;
    for (char32_t u = 0; same_data && u <= 0x10FFFF && wrong.size() < 20; ++u) {
        const dos::char_class got = dos::class_of(u);
        const int w = width(u);
        const bool agrees = w == 2   ? got == dos::char_class::wide
                            : w == 1 ? got == dos::char_class::narrow
                            : w == 0
                                ? got == dos::char_class::invisible || got == dos::char_class::mark
                                : got == dos::char_class::nonprinting;
        bool known = false;
        for (const difference& d : known_differences)
            known = known || (u >= d.first && u <= d.last && got == d.table);
        if (agrees == known) {
            char text[64];
            std::snprintf(text, sizeof text, "U+%04X: wcwidth %d, class %d%s",
                          static_cast<unsigned>(u), w, static_cast<int>(got),
                          known ? " (listed as a difference)" : "");
            wrong.push_back(text);
        }
    }
    ::uselocale(before);
    ::freelocale(c_utf8);
    if (!same_data)
        GTEST_SKIP() << "the C library's character data is of another Unicode version than "
                        "the table's (14.0)";
    for (const std::string& w : wrong) ADD_FAILURE() << w;
}

// The first bytes the kernels take by their masks alone: every sequence they
// begin takes the cells the list says, by the class table (a newer table
// that breaks this fails here).
TEST(Utf8Rule, UniformLeadsAgreeWithTheTable) {
    for (const engine::utf8_uniform_lead& lead : engine::utf8_uniform_leads) {
        const bool two_bytes = lead.lead < 0xE0;
        const char32_t first =
            two_bytes ? char32_t(lead.lead & 0x1F) << 6 : char32_t(lead.lead & 0x0F) << 12;
        const char32_t count = two_bytes ? 64 : 4096;
        for (char32_t u = first; u < first + count; ++u) {
            const dos::char_class kind = dos::class_of(u);
            const int cells =
                kind == dos::char_class::wide                                             ? 2
                : kind == dos::char_class::narrow || kind == dos::char_class::nonprinting ? 1
                                                                                          : 0;
            ASSERT_EQ(cells, lead.cells) << std::hex << "U+" << static_cast<uint32_t>(u);
        }
    }
    // E3 followed by 90-BF, taken as wide without a look.
    for (char32_t u = 0x3400; u < 0x4000; ++u)
        ASSERT_EQ(dos::class_of(u), dos::char_class::wide) << std::hex << static_cast<uint32_t>(u);
}

// The strict decoder agrees with the reference's table of well-formed
// sequences on every lead and second byte, and the bytes after them.
TEST(Utf8Rule, StrictDecoderAgreesWithTheTableOfWellFormedSequences) {
    for (int b0 = 0x80; b0 < 0x100; ++b0)
        for (int b1 = 0; b1 < 0x100; ++b1)
            for (const char* rest : {"\x80\x80", "\xbf\xbf", "\x80", "a\x80", ""}) {
                const std::string s =
                    std::string{static_cast<char>(b0), static_cast<char>(b1)} + rest;
                char32_t u;
                ASSERT_EQ(static_cast<size_t>(dos::utf8_length(bytes_of(s), s.size(), &u)),
                          utf8_reference::sequence_at(s, 0))
                    << std::hex << b0 << " " << b1 << " " << rest;
            }
}

} // namespace
