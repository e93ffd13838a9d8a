// The prompt boxes and their line editor: every key, the overwrite and insert
// limits with their beeps, the file-name preset; and go to a line.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"

namespace {

// Each character goes through key_for_ascii, so a case is written as plain text. The loop reads
// unsigned char, which keeps bytes above 0x7F from reaching the conversion as negative numbers.
std::vector<uint16_t> typed(const std::string& text) {
    std::vector<uint16_t> keys;
    for (unsigned char ch : text) keys.push_back(dos::key_for_ascii(ch));
    return keys;
}
// The left list is taken by value and extended, so neither operand changes. It lets a case chain
// typed text with control keys; those need the full std::vector<uint16_t>{...} spelling, because a
// bare brace list cannot be an operand of +.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
void push_all(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) memplat::push_key(k);
}

// A framed box image row: left corner or bar, the inside, right corner or bar.
std::string box_row(char left, const std::string& inside, char right) {
    return left + inside + right;
}
// The width counts both corners: 20 gives 18 bars, the same inside width as the 18-character
// labels of the go-to boxes. It must be at least 2, or the repeat count would wrap to a huge size.
std::string frame_top(int width) {
    return box_row('\xDA', std::string(width - 2, '\xC4'), '\xBF');
}
std::string frame_bottom(int width) {
    return box_row('\xC0', std::string(width - 2, '\xC4'), '\xD9');
}

// Both codes have the high byte 0x47 and differ in the low byte: 0x37, the ASCII digit 7, against
// 0. An editor that looked at the high byte alone would take the digit for Home.
constexpr uint16_t numpad_7 = 0x4737; // keypad 7 with Num Lock on
constexpr uint16_t keypad_home = 0x4700;

struct editor_case {
    const char* name;
    std::vector<uint16_t> keys; // Enter follows
    std::string result;
    std::string field; // columns 16 to 23 of row 5 afterwards
    // Counted from 0 at the field's first column, so 7 means screen column 23, just behind a full
    // field of seven.
    int cursor;        // cursor index at Enter
    int bells;
};

// Every case gets a fresh platform and viewer, so bells, leftover keys and status cannot carry
// over from one case to the next.
TEST(ShowstrmPrompt, EditorKeysOnTheByteField) {
    using namespace dos;
    // The limit of seven acts differently in the two modes. Overwriting, the eighth character is
    // dropped without a sound. Inserting, the seventh is stored but beeps because it fills the
    // field, and the eighth is refused with a second beep, hence 2. In a field already full, one
    // inserted character gives one beep and leaves the cursor at 0.
    const editor_case cases[] = {
        {"overwrite keeps 7, the eighth silently", typed("12345678"), "1234567", "1234567 ", 7, 0},
        {"insert beeps from the filling character on",
         std::vector<uint16_t>{K_INS} + typed("12345678"), "1234567", "1234567 ", 7, 2},
        {"insert into a full field beeps and refuses",
         typed("1234567") + std::vector<uint16_t>{K_HOME, K_INS} + typed("9"), "1234567",
         "1234567 ", 0, 1},
        {"Home then Del", typed("123") + std::vector<uint16_t>{K_HOME, K_DEL}, "23", "23      ", 0,
         0},
        {"Del at the end does nothing", typed("ab") + std::vector<uint16_t>{K_DEL}, "ab",
         "ab      ", 2, 0},
        {"Backspace, then Backspace at the start",
         typed("123") + std::vector<uint16_t>{K_BACKSPACE, K_HOME, K_BACKSPACE}, "12", "12      ",
         0, 0},
        {"Backspace in the middle", typed("abc") + std::vector<uint16_t>{K_LEFT, K_BACKSPACE}, "ac",
         "ac      ", 1, 0},
        {"insert in the middle",
         typed("abc") + std::vector<uint16_t>{K_LEFT, K_LEFT, K_INS} + typed("X"), "aXbc",
         "aXbc    ", 2, 0},
        {"overwrite in the middle", typed("abc") + std::vector<uint16_t>{K_HOME} + typed("Z"),
         "Zbc", "Zbc     ", 1, 0},
        {"Left stops at the start", typed("ab") + std::vector<uint16_t>{K_LEFT, K_LEFT, K_LEFT},
         "ab", "ab      ", 0, 0},
        {"Right stops at the text's end",
         typed("ab") + std::vector<uint16_t>{K_HOME, K_RIGHT, K_RIGHT, K_RIGHT} + typed("Z"), "abZ",
         "abZ     ", 3, 0},
        {"End", typed("abc") + std::vector<uint16_t>{K_HOME, K_END} + typed("d"), "abcd",
         "abcd    ", 4, 0},
        {"keypad 7 with Num Lock types 7", typed("12") + std::vector<uint16_t>{numpad_7}, "127",
         "127     ", 3, 0},
        {"keypad 7 without Num Lock goes home",
         typed("12") + std::vector<uint16_t>{keypad_home} + typed("9"), "92", "92      ", 1, 0},
        {"blanks and signs are characters", typed("- 1+"), "- 1+", "- 1+    ", 4, 0},
        {"keys without a use do nothing", std::vector<uint16_t>{K_F5, K_PGDN, K_TAB, K_UP}, "",
         "        ", 0, 0},
        {"Enter alone", {}, "", "        ", 0, 0},
    };
    for (const editor_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f("");
        f.v->gotostart();
        push_all(k.keys);
        memplat::push_key(K_ENTER);
        // Seven characters at most, in a field that begins at column 16 of row 5. The result is
        // copied into a string before comparing, so the text is compared and not a pointer.
        EXPECT_EQ(std::string(f.v->user_input(7, 16, 5)), k.result);
        // Columns count from 1 and string indexes from 0, so column 16 is index 15. Eight
        // characters are read, one more than the field holds, to show that nothing spills past its
        // end.
        EXPECT_EQ(memplat::row_text(5).substr(15, 8), k.field);
        for (int c = 16; c < 16 + static_cast<int>(k.result.size()); ++c)
            EXPECT_EQ(memplat::attr_at(c, 5), 0x3E) << "typed in the prompt colour";
        // The cursor is still where the last key left it, because Enter does not move it.
        EXPECT_EQ(memplat::screen().cursor_col, 16 + k.cursor);
        EXPECT_EQ(memplat::screen().cursor_row, 5);
        EXPECT_EQ(memplat::bells(), k.bells);
        EXPECT_EQ(memplat::screen().cursor_kind, _NOCURSOR);
        EXPECT_EQ(f.probe().status(), 0);
        // An empty script proves that the editor took each key, Enter included, and did not return
        // early.
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

TEST(ShowstrmPrompt, EscGivesAnEmptyResultAndStatusOne) {
    viewed f("");
    f.v->gotostart();
    push_all(typed("123") + std::vector<uint16_t>{dos::K_ESC});
    EXPECT_EQ(std::string(f.v->user_input(7, 16, 5)), "");
    // The status stays set after the call returns; the second half of this test depends on that,
    // as nothing clears it in between.
    EXPECT_EQ(f.probe().status(), 1);
    // With status set, the next entry ends at once, taking no key.
    memplat::push_key(dos::key_for_ascii('9'));
    EXPECT_EQ(std::string(f.v->user_input(7, 16, 5)), "");
    // The 9 is still queued, which tells an entry that ended at once from one that read the key
    // and threw it away.
    EXPECT_EQ(memplat::script_left(), 1u);
}

TEST(ShowstrmPrompt, CursorShapeFollowsTheMode) {
    viewed f("");
    f.v->gotostart();
    std::vector<int> shapes;
    // Queues a check between two keys, so it runs inside user_input when the script reaches it.
    // The lambdas hold shapes by reference, so shapes has to live until that call has returned.
    auto look = [&] {
        memplat::push_check([&] { shapes.push_back(memplat::screen().cursor_kind); });
    };
    // The order of the queue is the test: a look before any key, one after the first Ins and one
    // after the second, giving three shapes for two presses.
    look();
    memplat::push_key(dos::K_INS);
    look();
    memplat::push_key(dos::K_INS);
    look();
    memplat::push_key(dos::K_ENTER);
    f.v->user_input(7, 16, 5);
    EXPECT_EQ(shapes,
              (std::vector<int>{dos::_NORMALCURSOR, dos::_SOLIDCURSOR, dos::_NORMALCURSOR}));
    // Insert mode does not outlive its entry.
    push_all(typed("12345678") + std::vector<uint16_t>{dos::K_ENTER});
    EXPECT_EQ(std::string(f.v->user_input(7, 16, 5)), "1234567");
    EXPECT_EQ(memplat::bells(), 0);
}

TEST(ShowstrmPrompt, FileNameEntryStartsWithTheLastName) {
    viewed f("");
    f.v->gotostart();
    auto p = f.probe();
    const auto name_entry = showstrm::entry::file_name;
    p.set_last_file_name("out.txt");
    memplat::push_check([] {
        EXPECT_EQ(memplat::row_text(21).substr(24, 8), "out.txt ");
        EXPECT_EQ(memplat::screen().cursor_col, 32) << "after the name";
    });
    push_all(typed("2") + std::vector<uint16_t>{dos::K_ENTER});
    // The preset name counts as text already typed: the cursor stands at 25 + 7 = 32, so the 2 is
    // added behind out.txt and does not replace it.
    EXPECT_EQ(std::string(f.v->user_input(30, 25, 21, name_entry)), "out.txt2");
    EXPECT_STREQ(p.last_file_name(), "out.txt2");
    // Esc empties the remembered name, so the next entry starts empty.
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(std::string(f.v->user_input(30, 25, 21, name_entry)), "");
    EXPECT_STREQ(p.last_file_name(), "");
    // Esc left the status set, and with it the next entry would return without reading a key, so
    // neither the check nor the Enter queued below would be reached.
    p.clear_status();
    memplat::push_check([] { EXPECT_EQ(memplat::screen().cursor_col, 25); });
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(std::string(f.v->user_input(30, 25, 21, name_entry)), "");
    // A plain entry neither shows nor changes the name.
    p.set_last_file_name("keep");
    push_all(typed("x") + std::vector<uint16_t>{dos::K_ENTER});
    // Without the fourth argument the same field starts empty: the result is x and not keepx,
    // although a name is remembered.
    EXPECT_EQ(std::string(f.v->user_input(30, 25, 21)), "x");
    EXPECT_STREQ(p.last_file_name(), "keep");
}

// The warning tone is the terminal's bell, which sounds as long as the
// terminal has it sound: nothing waits for it.
TEST(ShowstrmPrompt, BeepIsTheWarningTone) {
    viewed f("");
    f.v->beep();
    EXPECT_EQ(memplat::bells(), 1);
    EXPECT_EQ(memplat::slept_ms(), 0u);
}

// A paste of 10,000 characters into a field of 30, while inserting: every
// refused character would beep, but keys that came together beep once, when
// the prompt has taken them all, and the key behind the paste acts at once.
TEST(ShowstrmPrompt, APasteBeepsOnceAndHoldsNoKeyUp) {
    struct paste_case {
        const char* name;
        uint16_t last;
        std::string result;
        int status;
    };
    const paste_case cases[] = {
        {"Esc closes the prompt", dos::K_ESC, "", 1},
        {"Enter takes what fits", dos::K_ENTER, std::string(30, 'x'), 0},
    };
    for (const paste_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        viewed f("text\n");
        f.v->gotostart();
        // Drawing the first page may have waited too, so the count is taken here and the prompt's
        // own waits are found by subtraction.
        const int waits_before = memplat::waits();
        // Ins has to come first: overwriting drops surplus characters silently, and there would be
        // no beep to count.
        std::vector<uint16_t> paste{dos::K_INS};
        paste.insert(paste.end(), 10000, dos::key_for_ascii('x'));
        paste.push_back(k.last);
        // The whole list is handed over as keys already waiting, unlike the keys queued one by one
        // with push_key, where each surplus character rings for itself.
        memplat::push_typeahead(paste);
        EXPECT_EQ(std::string(f.v->user_input(30, 25, 21)), k.result);
        EXPECT_EQ(f.probe().status(), k.status);
        // Thirty characters fit and 9,970 are refused, yet one bell is heard, whether the paste
        // ends in Esc or in Enter.
        EXPECT_EQ(memplat::bells(), 1);
        EXPECT_EQ(memplat::slept_ms(), 0u) << "no time spent on the beeps";
        EXPECT_EQ(memplat::waits() - waits_before, 1) << "the paste came in one wait";
    }
}

// Lines L1 .. Ln without a final line end: n display lines.
std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "L" + std::to_string(i) + (i < n ? "\n" : "");
    return s;
}

// Columns count from 1. The field begins three columns right of the box's left edge: 13 and 16 for
// bytes, 39 and 42 for lines.
struct box_case {
    int (showstrm::*command)();
    int left;
    const char* label;
    int field_col;
};

TEST(ShowstrmPrompt, GoToBoxesAreDrawnInThePromptColour) {
    const box_case cases[] = {
        {&showstrm::jumptobyte, 13, "  Enter Byte #    ", 16},
        {&showstrm::jumptoline, 39, "  Enter Line #    ", 42},
    };
    for (const box_case& k : cases) {
        SCOPED_TRACE(k.label);
        memplat::reset();
        viewed f(numbered_lines(100));
        f.v->gotostart();
        // Taken before the box is drawn, to compare with the screen once Esc has closed it.
        const std::string page = memplat::screen_text();
        // Runs while the command waits for its key, the one moment when the box is on the screen;
        // after the command returns there would be nothing left to look at.
        memplat::push_check([&] {
            const std::string want[] = {frame_top(20), box_row('\xB3', k.label, '\xB3'),
                                        box_row('\xB3', std::string(18, ' '), '\xB3'),
                                        frame_bottom(20)};
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(memplat::row_text(3 + r).substr(k.left - 1, 20), want[r])
                    << "row " << 3 + r;
                for (int c = k.left; c < k.left + 20; ++c)
                    EXPECT_EQ(memplat::attr_at(c, 3 + r), 0x3E);
            }
            EXPECT_EQ(memplat::row_text(3).substr(0, 2), "L1") << "nothing else drawn";
            EXPECT_EQ(memplat::screen().cursor_col, k.field_col);
            EXPECT_EQ(memplat::screen().cursor_row, 5);
        });
        // Esc leaves the page as it was, and is no error.
        memplat::push_key(dos::K_ESC);
        // unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
        EXPECT_EQ((f.v.get()->*k.command)(), 0);
        EXPECT_EQ(memplat::screen_text(), page);
        // user_input itself leaves status 1 on Esc, so a 0 here shows that the command has cleared
        // it again.
        EXPECT_EQ(f.probe().status(), 0);
    }
}

struct byte_case {
    const char* typed;
    int64_t top; // the page's first byte
    const char* line;
};

TEST(ShowstrmPrompt, GoToByteClampsAndBeginsThePageThere) {
    const std::string bytes = numbered_lines(100); // "L1\nL2\n...": 391 bytes
    const byte_case cases[] = {
        {"0", 1, "1"},    {"-5", 1, "1"},      {"abc", 1, "1"},     {"1", 1, "1"},
        {"8", 8, "3"},    {"391", 391, "100"}, {"392", 391, "100"}, {"9999999", 391, "100"},
        {"+12", 12, "4"}, {" 7z", 7, "3"},
    };
    // The tops and clamps in the table hold for exactly this length, so the test stops here if the
    // content differs.
    ASSERT_EQ(bytes.size(), 391u);
    for (const byte_case& k : cases) {
        SCOPED_TRACE(k.typed);
        memplat::reset();
        viewed f(bytes);
        f.v->gotostart();
        memplat::push_text(k.typed);
        memplat::push_key(dos::K_ENTER);
        EXPECT_EQ(f.v->jumptobyte(), 0);
        EXPECT_EQ(f.probe().top_pos(), k.top);
        // The first row begins exactly at that byte, mid-line or not.
        const std::string rest = bytes.substr(k.top - 1, bytes.find('\n', k.top - 1) - (k.top - 1));
        EXPECT_EQ(memplat::row_text(3), rest + std::string(80 - rest.size(), ' '));
        const std::string status = memplat::row_text(2);
        EXPECT_EQ(status.substr(20, std::to_string(k.top).size()), std::to_string(k.top));
        // The blank behind the number is compared too; without it an expected 1 would also match
        // 10 or 100.
        EXPECT_EQ(status.substr(33, std::strlen(k.line) + 1), k.line + std::string(" "));
    }
}

TEST(ShowstrmPrompt, GoToByteInHexMode) {
    std::string bytes(10000, ' ');
    // The pattern repeats every 23 bytes, which divides neither 16 nor 80, so neighbouring hex
    // rows and text rows differ and a page that is off by a row is noticed. There is no LF, so
    // each display line is 80 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 23);
    memplat::reset();
    viewed f(bytes);
    f.v->gotostart();
    f.v->hexmode();
    memplat::push_text("5000");
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(f.v->jumptobyte(), 0);
    // The label is the number of the row's first byte, counted from 1, in hex: 0x1388 is 5000. The
    // next row is 16 bytes on, 0x1398 or 5016.
    EXPECT_EQ(memplat::row_text(3).substr(1, 6), "001388");
    EXPECT_EQ(memplat::row_text(3).substr(62, 16), bytes.substr(4999, 16));
    EXPECT_EQ(memplat::row_text(4).substr(1, 6), "001398");
    EXPECT_EQ(memplat::row_text(2).substr(20, 5), "5000 ");
    EXPECT_TRUE(f.probe().view_flags() & showstrm::hex_mode);
    // Go to line leaves hex mode for the text page of that line.
    memplat::push_text("3");
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(f.v->jumptoline(), 0);
    EXPECT_FALSE(f.probe().view_flags() & showstrm::hex_mode);
    EXPECT_EQ(memplat::row_text(3), bytes.substr(160, 80));
    EXPECT_EQ(memplat::row_text(2).substr(33, 2), "3 ");
}

struct line_case {
    const char* typed; // Esc when null
    const char* top;   // the top row's text
    const char* line;  // the status line's Line
};

TEST(ShowstrmPrompt, GoToLineClampsAndLandsOnTheLine) {
    const line_case cases[] = {
        {"50", "L50", "50"},   {"100", "L100", "100"}, {"101", "L99", "99"},
        {"5000", "L99", "99"}, {"0", "L1", "1"},       {"-3", "L1", "1"},
        {"x7", "L1", "1"},     {" 12x", "L12", "12"},  {nullptr, "L30", "30"},
    };
    for (const line_case& k : cases) {
        SCOPED_TRACE(k.typed ? k.typed : "Esc");
        memplat::reset();
        viewed f(numbered_lines(100));
        f.v->gotostart();
        if (k.typed) {
            memplat::push_text(k.typed);
            memplat::push_key(dos::K_ENTER);
        } else {
            // Esc leaves the page where it was: line 30 on top.
            memplat::push_text("30");
            memplat::push_key(dos::K_ENTER);
            // This first call takes the 30 and Enter; the Esc queued next is left for the call
            // below, which all cases share.
            f.v->jumptoline();
            memplat::push_key(dos::K_ESC);
        }
        EXPECT_EQ(f.v->jumptoline(), 0);
        std::string top = k.top;
        EXPECT_EQ(memplat::row_text(3), top + std::string(80 - top.size(), ' '));
        EXPECT_EQ(memplat::row_text(2).substr(33, std::strlen(k.line) + 1),
                  k.line + std::string(" "));
        // With the last line on top, the row below it lies past the end of the file and has to be
        // blank.
        if (std::string(k.top) == "L100") {
            EXPECT_EQ(memplat::row_text(4), std::string(80, ' '));
        }
    }
}

// On a file of many blocks, lines of every length: the line asked for is the
// top row, wherever its block lies.
TEST(ShowstrmPrompt, GoToLineAgreesWithTheRuleAcrossBlocks) {
    // Every seventh line has 170 characters and wraps into display lines of 80, 80 and 10; the
    // others have 0 to 12, and every fifth ends in CR LF. Display lines therefore match neither
    // LFs nor a fixed number of bytes.
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i)
        bytes += std::string(i % 7 == 0 ? 170 : i % 13, 'a' + i % 26) + (i % 5 ? "\n" : "\r\n");
    // The CRs take no column, so they and the tail form one display line that is 104 bytes long
    // but 4 characters wide.
    bytes += std::string(100, '\r') + "tail";
    const auto lines = reference_lines(bytes);
    memplat::reset();
    viewed f(bytes);
    f.v->gotostart();
    // If the totals differed, the numbers derived from total below would ask for other lines than
    // the reference holds.
    ASSERT_EQ(f.v->total_lines(), static_cast<int64_t>(lines.size()));
    const int64_t total = static_cast<int64_t>(lines.size());
    // 23, 24 and 25 lie around the end of the first 23-row page; the last few leave the page
    // partly or almost empty. The viewer is kept from one number to the next, so each jump starts
    // where the one before ended.
    for (int64_t n : {int64_t{1}, int64_t{2}, int64_t{23}, int64_t{24}, int64_t{25}, int64_t{1000},
                      total / 3, total / 2, total - 30, total - 1, total}) {
        SCOPED_TRACE(n);
        memplat::push_text(std::to_string(n));
        memplat::push_key(dos::K_ENTER);
        EXPECT_EQ(f.v->jumptoline(), 0);
        for (int r = 0; r < 23 && n - 1 + r < total; ++r)
            EXPECT_EQ(memplat::row_text(3 + r), reference_row(bytes, lines[n - 1 + r]))
                << "row " << 3 + r;
        // The reference counts bytes from 0 and the viewer from 1. For the last line this is the
        // first of the CRs, not the t of the tail.
        EXPECT_EQ(f.probe().top_pos(), static_cast<int64_t>(lines[n - 1].first) + 1);
    }
}

TEST(ShowstrmPrompt, GoToOnAnEmptyFile) {
    viewed f("");
    f.v->gotostart();
    const std::string page = memplat::screen_text();
    for (auto command : {&showstrm::jumptobyte, &showstrm::jumptoline}) {
        memplat::push_text("5");
        memplat::push_key(dos::K_ENTER);
        EXPECT_EQ((f.v.get()->*command)(), 0);
        EXPECT_EQ(memplat::screen_text(), page);
    }
}

// Ten million bytes and lines and more: the fields take the digits such a
// file needs.
TEST(ShowstrmPrompt, GoToFieldsWidenForLargeFiles) {
    // Each LF is a display line of its own, so line n begins at byte n, and the expected top byte
    // is simply the number typed.
    viewed f(std::string(12000000, '\n'));
    f.v->gotostart();
    memplat::push_text("11000000");
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(f.v->jumptoline(), 0);
    EXPECT_EQ(f.probe().top_pos(), 11000000);
    // Looked for anywhere in the row and not at a fixed column, with the blanks on both sides
    // making sure that all eight digits are shown and no more.
    EXPECT_NE(memplat::row_text(2).find(" Line 11000000 "), std::string::npos);
    memplat::push_text("10000001");
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(f.v->jumptobyte(), 0);
    EXPECT_EQ(f.probe().top_pos(), 10000001);
    EXPECT_NE(memplat::row_text(2).find(" Byte 10000001 "), std::string::npos);
}

} // namespace
