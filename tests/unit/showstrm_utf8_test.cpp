// The UTF-8 text mode in the viewer: its pages against the plain reading of
// its rule (rows, where each begins, totals), switching it on a page, and
// typing characters beyond ASCII at the prompts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "page_walk.h"
#include "showstrm_probe.h"
#include "utf8_reference.h"
#include "text/index_pass_hook.h"

namespace {

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The 1-based byte numbers where each display line begins, by the mode's rule.
std::vector<int64_t> line_firsts(const std::string& bytes) {
    std::vector<int64_t> out;
    for (const auto& l : utf8_reference::lines(bytes))
        out.push_back(static_cast<int64_t>(l.first) + 1);
    return out;
}

// The first byte of the character that holds byte number `byte`.
int64_t char_start(const std::string& bytes, int64_t byte) {
    return static_cast<int64_t>(utf8_reference::char_start(bytes, static_cast<size_t>(byte - 1))) +
           1;
}

// The display line (1-based) that holds byte number `byte`.
int64_t line_of(const std::vector<int64_t>& firsts, int64_t byte) {
    return std::upper_bound(firsts.begin(), firsts.end(), byte) - firsts.begin();
}

struct mode_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows; // as a UTF-8 terminal shows them, trailing blanks dropped
    int64_t total;
};

// Small files in the mode: every row as shown, where it begins, and the
// totals, the reference agreeing.
TEST(ShowstrmUtf8, PagesOfSmallFiles) {
    std::string d100, d80, d20;
    for (int i = 0; i < 100; ++i) (i < 80 ? d80 : d20) += "\xd0\xb4", d100 += "\xd0\xb4";
    const std::string a79(79, 'a'), x80(80, 'x');
    const mode_case cases[] = {
        {"accents", "Voc\xc3\xaa ser\xc3\xa1\n", {"Voc\xc3\xaa ser\xc3\xa1"}, 2},
        {"Cyrillic wraps at 80 letters", d100, {d80, d20}, 2},
        {"CJK in the last cell goes to the next row",
         a79 + "\xe4\xb8\xad" + "b",
         {a79, "\xe4\xb8\xad"
               "b"},
         2},
        {"CJK that ends the row exactly",
         std::string(78, 'a') + "\xe4\xb8\xad" + "b",
         {std::string(78, 'a') + "\xe4\xb8\xad", "b"},
         2},
        {"TAB after a wide character", "\xe4\xb8\xad\tx", {"\xe4\xb8\xad      x"}, 1},
        {"a combining mark joins its letter", "e\xcc\x81t\xc3\xa9", {"e\xcc\x81t\xc3\xa9"}, 1},
        {"a mark at a line's start stands on a blank",
         "a\n\xcc\x81x",
         {"a", "\xc2\xa0\xcc\x81x"},
         2},
        {"a mark after a full row joins its last character",
         x80 + "\xcc\x81y",
         {std::string(79, 'x') + "x\xcc\x81", "y"},
         2},
        // Bytes in no valid sequence: their code page 437 characters.
        {"a truncated sequence", "\xe4\xb8\nz", {"\xce\xa3\xe2\x95\x95", "z"}, 2},
        {"an overlong encoding", "\xc0\xaf", {"\xe2\x94\x94\xc2\xbb"}, 1},
        {"a surrogate", "\xed\xa0\x80", {"\xcf\x86\xc3\xa1\xc3\x87"}, 1},
        {"control bytes", "\x01\x1b", {"\xe2\x98\xba\xe2\x86\x90"}, 1},
        {"a BOM takes no cell",
         "\xef\xbb\xbf"
         "abc",
         {"abc"},
         1},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}, 3},
        {"80 letters then CR LF", x80 + "\r\nn", {x80, "", "n"}, 3},
        {"CRs take no cell: a row reaches past them",
         std::string(50, '\r') + std::string(40, 'x') + "\xc3\xa9",
         {std::string(40, 'x') + "\xc3\xa9"},
         1},
    };
    for (const mode_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f(k.bytes);
        f.v->set_utf8(true);
        EXPECT_EQ(f.v->gotostart(), 0);
        for (size_t r = 0; r < 23; ++r)
            EXPECT_EQ(rtrim(memplat::row_utf8(3 + static_cast<int>(r))),
                      r < k.rows.size() ? k.rows[r] : "")
                << "row " << 3 + r;
        EXPECT_EQ(f.v->total_lines(), k.total);
        const std::vector<int64_t> firsts = line_firsts(k.bytes);
        EXPECT_EQ(static_cast<int64_t>(firsts.size()), k.total) << "the reference disagrees";
        for (size_t r = 0; r < firsts.size(); ++r)
            EXPECT_EQ(f.probe().row_start(static_cast<int>(r)), firsts[r]);
    }
}

// Random text of every kind over many windows: each page's rows begin where
// the reference's lines do, page after page down and back up, and the
// totals are the reference's.
TEST(ShowstrmUtf8, PagesAgreeWithTheRuleAcrossWindows) {
    std::mt19937 rng(23);
    using utf8_reference::text_kind;
    for (text_kind kind :
         {text_kind::mixed, text_kind::wide_lines, text_kind::marks, text_kind::broken}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::string bytes = utf8_reference::random_text(rng, kind, 60000);
        const std::vector<int64_t> firsts = line_firsts(bytes);
        walk_utf8_pages(bytes, firsts, 12);
    }
}

// Go to line by the mode's rule on a file of many blocks.
TEST(ShowstrmUtf8, GoToLineLandsOnTheLine) {
    std::mt19937 rng(5);
    const std::string bytes =
        utf8_reference::random_text(rng, utf8_reference::text_kind::wide_lines, 200000);
    const std::vector<int64_t> firsts = line_firsts(bytes);
    const int64_t total = static_cast<int64_t>(firsts.size());
    memplat::reset();
    viewed f(bytes);
    f.v->set_utf8(true);
    f.v->gotostart();
    for (int64_t n : {int64_t{2}, int64_t{24}, total / 3, total / 2, total - 30, total}) {
        SCOPED_TRACE(n);
        memplat::push_text(std::to_string(n));
        memplat::push_key(dos::K_ENTER);
        EXPECT_EQ(f.v->jumptoline(), 0);
        EXPECT_EQ(f.probe().top_pos(), firsts[static_cast<size_t>(n - 1)]);
    }
}

// Go to byte by the mode's rule: the page begins with the character that
// holds the byte, on that character's line, wherever the byte lies in its
// window (the count starts at a block's first byte, which may end a
// character begun in the block before).
// Texts for the go-tos: wide lines, marks, broken bytes, and one line of
// wide characters (a block start inside most of them, and a row's last
// character wherever a cell counted wrong would move it).
std::vector<std::string> go_to_texts() {
    std::mt19937 rng(7);
    using utf8_reference::text_kind;
    std::vector<std::string> texts;
    for (text_kind kind : {text_kind::wide_lines, text_kind::marks, text_kind::broken})
        texts.push_back(utf8_reference::random_text(rng, kind, 40000));
    std::string wide = "a";
    while (wide.size() < 40000) wide += "\xe4\xb8\xad";
    texts.push_back(wide);
    return texts;
}

// Each side of every block start of the second window, bytes all through
// its blocks, and every byte of a row after a block start.
std::vector<int64_t> go_to_targets() {
    std::vector<int64_t> targets;
    for (int64_t block = 4; block <= 8; ++block)
        for (int64_t d = -3; d <= 3; ++d) targets.push_back(block * 2048 + d);
    for (int64_t b = 8192; b < 16384; b += 61) targets.push_back(b);
    for (int64_t b = 10240 + 120; b < 10240 + 240; ++b) targets.push_back(b);
    return targets;
}

// F6 to each target on each text in the UTF-8 mode (in the hex view with
// `in_hex`), `check` looking at the page after each.
template <class Check> void go_to_each_target(bool in_hex, Check check) {
    const std::vector<std::string> texts = go_to_texts();
    for (const std::string& bytes : texts) {
        SCOPED_TRACE(&bytes - texts.data());
        const std::vector<int64_t> firsts = line_firsts(bytes);
        memplat::reset();
        viewed f(bytes);
        f.v->set_utf8(true);
        f.v->gotostart();
        if (in_hex) f.v->hexmode();
        for (int64_t n : go_to_targets()) {
            SCOPED_TRACE(n);
            memplat::push_text(std::to_string(n));
            memplat::push_key(dos::K_ENTER);
            EXPECT_EQ(f.v->jumptobyte(), 0);
            check(bytes, firsts, f, n);
        }
    }
}

TEST(ShowstrmUtf8, GoToByteCountsTheLine) {
    go_to_each_target(false, [](const std::string& bytes, const std::vector<int64_t>& firsts,
                                viewed& f, int64_t n) {
        auto p = f.probe();
        const int64_t kept = char_start(bytes, n);
        EXPECT_EQ(p.top_pos(), kept);
        EXPECT_EQ(p.line() - p.text_rows(), line_of(firsts, kept));
    });
}

// F5 back from a hex page: the text page begins with the display line that
// holds the hex page's first byte, and counts that line.
TEST(ShowstrmUtf8, BackFromHexStartsTheLineThatHoldsTheByte) {
    go_to_each_target(
        true, [](const std::string& bytes, const std::vector<int64_t>& firsts, viewed& f, int64_t) {
            auto p = f.probe();
            const int64_t line = line_of(firsts, char_start(bytes, p.top_pos()));
            EXPECT_EQ(f.v->hexmode(), 0); // to text
            EXPECT_EQ(p.top_pos(), firsts[static_cast<size_t>(line - 1)]);
            EXPECT_EQ(p.line() - p.text_rows(), line);
            EXPECT_EQ(f.v->hexmode(), 0); // to hex again
        });
}

// U on a page: the page keeps its first byte (the start of the character
// that holds it), its line is that byte's line by the new rule, and the
// totals are the new rule's, both ways.
TEST(ShowstrmUtf8, SwitchingKeepsTheTopByte) {
    std::mt19937 rng(11);
    const std::string bytes =
        utf8_reference::random_text(rng, utf8_reference::text_kind::mixed, 150000);
    const std::vector<int64_t> utf8_firsts = line_firsts(bytes);
    std::vector<int64_t> cp437_firsts;
    for (const display_line& l : reference_lines(bytes))
        cp437_firsts.push_back(static_cast<int64_t>(l.first) + 1);
    memplat::reset();
    viewed f(bytes);
    auto p = f.probe();
    f.v->gotostart();
    for (int64_t line : {int64_t{400}, int64_t{1234}, int64_t{2500}}) {
        SCOPED_TRACE(line);
        memplat::push_text(std::to_string(line));
        memplat::push_key(dos::K_ENTER);
        f.v->jumptoline();
        for (int i = 0; i < line % 7; ++i) f.v->aheadaline();
        const int64_t top = p.top_pos();
        EXPECT_EQ(f.v->utf8mode(), 0);
        EXPECT_TRUE(f.v->utf8());
        EXPECT_EQ(f.v->total_lines(), static_cast<int64_t>(utf8_firsts.size()));
        const int64_t kept = char_start(bytes, top);
        EXPECT_EQ(p.top_pos(), kept);
        EXPECT_EQ(p.row_start(0), kept);
        EXPECT_EQ(p.line() - p.text_rows(), line_of(utf8_firsts, kept));
        // From a line's first byte the next page goes on by the new rule (a
        // page that begins inside a line has rows of 80 cells from there).
        if (std::binary_search(utf8_firsts.begin(), utf8_firsts.end(), kept)) {
            f.v->aheadscreen();
            const int64_t next = line_of(utf8_firsts, kept) + 23;
            EXPECT_EQ(p.row_start(0), utf8_firsts[static_cast<size_t>(next - 1)]);
        }
        const int64_t back_top = p.top_pos();
        EXPECT_EQ(f.v->utf8mode(), 0);
        EXPECT_FALSE(f.v->utf8());
        EXPECT_EQ(f.v->total_lines(), static_cast<int64_t>(cp437_firsts.size()));
        EXPECT_EQ(p.top_pos(), back_top);
        EXPECT_EQ(p.line() - p.text_rows(), line_of(cp437_firsts, back_top));
    }
}

// The hexadecimal dump is the same in both modes, and U on it changes no
// byte of it; back in text the page shows the mode's characters.
TEST(ShowstrmUtf8, HexDumpIsTheSameInBothModes) {
    const std::string bytes = "Voc\xc3\xaa \xe4\xb8\xad\xff\n" + std::string(3000, 'x');
    memplat::reset();
    viewed f(bytes);
    f.v->gotostart();
    f.v->hexmode();
    std::vector<std::string> rows;
    for (int r = 3; r <= 25; ++r) rows.push_back(memplat::row_text(r));
    EXPECT_EQ(f.v->utf8mode(), 0);
    ASSERT_TRUE(f.v->utf8());
    for (int r = 3; r <= 25; ++r) EXPECT_EQ(memplat::row_text(r), rows[static_cast<size_t>(r - 3)]);
    f.v->hexmode();
    EXPECT_EQ(rtrim(memplat::row_utf8(3)), "Voc\xc3\xaa \xe4\xb8\xad\xc2\xa0");
}

// A file indexed in the background: U rebuilds the index by the new rule
// there, the page drawn at once from its first byte, its line filled in
// when the pass has counted that far.
TEST(ShowstrmUtf8, SwitchingRebuildsTheIndexInTheBackground) {
    std::mt19937 rng(29);
    const std::string bytes =
        utf8_reference::random_text(rng, utf8_reference::text_kind::wide_lines, 6 << 20);
    const std::vector<int64_t> firsts = line_firsts(bytes);
    memplat::reset();
    // A wait for the index finds a key that means nothing to it once the
    // pass has ended, as a fast machine would have it.
    auto hook = std::make_shared<engine::index_pass_hook>();
    memplat::on_idle([hook] {
        while (!hook->finished()) ::usleep(1000);
        memplat::push_key(dos::K_F9);
    });
    viewed f(bytes);
    f.v->index_in_background(true);
    f.v->index_hook(hook.get());
    f.v->gotostart();
    for (int i = 0; i < 30; ++i) f.v->aheadscreen();
    auto p = f.probe();
    const int64_t top = char_start(bytes, p.top_pos());
    EXPECT_EQ(f.v->utf8mode(), 0);
    ASSERT_TRUE(f.v->utf8());
    EXPECT_EQ(p.top_pos(), top);
    dos::show_screen(); // the new pass's workers wait for the page to be shown
    while (!hook->finished()) ::usleep(1000);
    f.v->refreshscreen();
    EXPECT_EQ(p.line() - p.text_rows(), line_of(firsts, top));
    EXPECT_EQ(f.v->gotoend(), 0);
    EXPECT_EQ(f.v->total_lines(), static_cast<int64_t>(firsts.size()));
    EXPECT_EQ(p.row_start(21), firsts.back());
}

// Characters typed at the search prompt are kept as their UTF-8 bytes,
// shown as characters, and the field counts cells; the text is found.
TEST(ShowstrmUtf8, SearchTypedInUtf8FindsTheText) {
    const std::string bytes =
        "Voc\xc3\xaa ser\xc3\xa1 \xd0\xb4\xd0\xbe\xd0\xbc \xe4\xb8\xad\xe6\x96\x87 B\xc3\xb6"
        "ck\n";
    struct find_case {
        const char* typed;
        int cells; // what its echo takes
        int64_t at;
    };
    const find_case cases[] = {
        {"ser\xc3\xa1", 4, 7},
        {"\xd0\xb4\xd0\xbe\xd0\xbc", 3, 13},
        {"\xe6\x96\x87", 2, 23},
        {"B\xc3\xb6"
         "ck",
         4, 27},
        {"s\xc3\xa9", 2, 0},
    };
    for (bool utf8 : {false, true})
        for (const find_case& k : cases) {
            SCOPED_TRACE(std::string(k.typed) + (utf8 ? " in the mode" : ""));
            memplat::reset();
            viewed f(bytes);
            f.v->set_utf8(utf8);
            f.v->gotostart();
            memplat::push_text(k.typed);
            memplat::push_check([&] {
                // The echo: the characters typed from column 25 of row 20,
                // then the cursor after their cells.
                const std::string echo = "\xe2\x94\x82 " + std::string(k.typed) + " ";
                EXPECT_NE(memplat::row_utf8(20).find(echo), std::string::npos)
                    << memplat::row_utf8(20);
                EXPECT_EQ(memplat::screen().cursor_col, 25 + k.cells);
            });
            memplat::push_key(dos::K_ENTER);
            EXPECT_EQ(f.v->do_search(), 0);
            auto p = f.probe();
            const int64_t found = p.search_from() > 1 ? p.search_from() - p.search_len() + 1 : 0;
            while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10); // the not-found box's key
            EXPECT_EQ(found, k.at);
            if (k.at) {
                EXPECT_EQ(p.search_len(), static_cast<int>(std::string(k.typed).size()));
            }
        }
}

// F2 folds the letters A to Z alone: an accented capital is not its small
// letter, whatever the mode.
TEST(ShowstrmUtf8, AnyCaseSearchFoldsAsciiOnly) {
    struct fold_case {
        const char* typed;
        int64_t at;
    };
    const fold_case cases[] = {{"SER\xc3\xa1", 7}, {"SER\xc3\x81", 0}, {"VOC\xc3\x8a", 0}};
    for (bool utf8 : {false, true})
        for (const fold_case& k : cases) {
            SCOPED_TRACE(std::string(k.typed) + (utf8 ? " in the mode" : ""));
            memplat::reset();
            viewed f("Voc\xc3\xaa ser\xc3\xa1\n");
            f.v->set_utf8(utf8);
            f.v->gotostart();
            memplat::push_text(k.typed);
            memplat::push_key(dos::K_ENTER);
            EXPECT_EQ(f.v->anycase_search(), 0);
            auto p = f.probe();
            const int64_t found = p.search_from() > 1 ? p.search_from() - p.search_len() + 1 : 0;
            while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10);
            EXPECT_EQ(found, k.at);
        }
}

// The field holds 30 cells: 中 takes two, so the sixteenth is refused with a
// beep, and ö and д one each. Esc gives up; what was typed is not kept.
TEST(ShowstrmUtf8, PromptFieldCountsCells) {
    struct field_case {
        const char* name;
        std::string one;
        int fit;
    };
    const field_case cases[] = {
        {"wide", "\xe4\xb8\xad", 15},
        {"Cyrillic", "\xd0\xb4", 30},
        {"Latin", "\xc3\xb6", 30},
    };
    for (const field_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f("text\n");
        f.v->gotostart();
        std::string typed;
        for (int i = 0; i < 40; ++i) typed += k.one;
        memplat::push_key(dos::K_INS); // inserting: every refused character beeps
        memplat::push_text(typed);
        memplat::push_key(dos::K_ENTER);
        f.v->do_search();
        while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10);
        std::string kept;
        for (int i = 0; i < k.fit; ++i) kept += k.one;
        EXPECT_EQ(f.probe().search_len(), static_cast<int>(kept.size()));
        EXPECT_EQ(memplat::bells(), 40 - k.fit + 1)
            << "the character that fills, then each refused";
    }
}

// A block marked in the mode holds whole characters: Enter on the right half
// of a wide character and on a letter with its mark.
TEST(ShowstrmUtf8, BlockHoldsWholeCharacters) {
    memplat::reset();
    viewed f("ab\xe4\xb8\xad"
             "ce\xcc\x81z\n");
    f.v->set_utf8(true);
    f.v->gotostart();
    // Cells: a b 中 中 c é z; Enter on the right half of 中, then on é.
    for (uint16_t k : {dos::K_RIGHT, dos::K_RIGHT, dos::K_RIGHT, dos::K_ENTER, dos::K_RIGHT,
                       dos::K_RIGHT, dos::K_ENTER})
        memplat::push_key(k);
    EXPECT_EQ(f.v->markblock(), 0);
    auto p = f.probe();
    EXPECT_EQ(p.mark_start(), 3);
    EXPECT_EQ(p.mark_end(), 9) << "e and its mark";
}

} // namespace

namespace {

using page_rows = std::vector<std::vector<dos::cell>>;

// The text rows of `pages` pages from the first byte on, page by page.
page_rows rows_of_pages(viewed& f, int pages) {
    page_rows rows;
    auto p = f.probe();
    p.go_to_byte(1);
    p.showpage();
    for (int page = 0; page < pages; ++page) {
        for (int r = 3; r <= 25; ++r) rows.push_back(memplat::row_cells(r));
        f.v->aheadscreen();
    }
    return rows;
}

void expect_same_rows(const page_rows& a, const page_rows& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(a[i] == b[i]) << "page " << i / 23 << " row " << i % 23 + 3;
}

} // namespace

// ASCII (control bytes and TABs too, no CR) draws alike in both modes, and
// rows of it take the default mode's quicker way: every page of such files,
// a block marked and a found text shown across rows, cell for cell.
TEST(ShowstrmUtf8, AsciiPagesAreTheDefaultModes) {
    std::mt19937 rng(7);
    auto ascii_text = [&](size_t n) {
        const char pieces[] = "abcdefgh ijkl\t\x01\x1b";
        std::string s;
        while (s.size() < n) {
            const int len = static_cast<int>(rng() % 200);
            for (int i = 0; i < len; ++i) s += pieces[rng() % (sizeof pieces - 1)];
            s += '\n';
        }
        return s;
    };
    const std::string x80(80, 'x');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"rows of every length over many windows", ascii_text(40000)},
        {"full rows, an LF after them and not", x80 + "\n" + x80 + x80 + "y\n\n" + x80},
        {"NUL bytes", std::string(5000, '\0')},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        page_rows pages[2];
        for (int mode = 0; mode < 2; ++mode) {
            memplat::reset();
            viewed f(k.bytes);
            f.v->set_utf8(mode == 1);
            auto p = f.probe();
            p.mark_block(100, 3000);
            p.show_found(150, 90);
            pages[mode] = rows_of_pages(f, 30);
        }
        expect_same_rows(pages[0], pages[1]);
        if (HasFatalFailure()) return;
    }
}

// Rows without a block or a find to paint take a quicker way than those
// with one: a block marked past every page shown (no cell painted) must
// leave every row as it was, on text of every kind, over many windows.
TEST(ShowstrmUtf8, QuickRowsAreTheGeneralOnes) {
    std::mt19937 rng(5);
    std::string text;
    for (auto kind : {utf8_reference::text_kind::mixed, utf8_reference::text_kind::wide_lines,
                      utf8_reference::text_kind::marks, utf8_reference::text_kind::broken})
        text += utf8_reference::random_text(rng, kind, 12000) + "\t\r\n";
    page_rows pages[2];
    for (int marked = 0; marked < 2; ++marked) {
        memplat::reset();
        viewed f(text + std::string(200000, 'z')); // the block lies far past the pages
        f.v->set_utf8(true);
        if (marked)
            f.probe().mark_block(static_cast<int64_t>(text.size()) + 150000,
                                 static_cast<int64_t>(text.size()) + 150100);
        pages[marked] = rows_of_pages(f, 40);
    }
    expect_same_rows(pages[0], pages[1]);
}
