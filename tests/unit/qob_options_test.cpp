// Options, help and the mouse through the whole program: the menu's items run
// their keys' commands, the help box opens and hands back the key that
// closed it, and clicks on the menu line act as keys, held ones repeating.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "mouse/mouse_ring.h"
#include "page_model.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/mouse_driver.h"
#include "qob_run.h"
#include "screen_check.h"
#include "shell/qob.h"
#include "shell/shell_texts.h"
#include "viewer/top_line_keys.h"
#include "showstrm_probe.h"

namespace {

using namespace testscreen;

// Colour defaults: boxes, highlight bar, borders.
constexpr int BOX = 0x3E, BAR = 0x1E, BORDER = 0x34;

int run(const std::string& path) {
    return qob_run::run({path});
}

std::string numbered_lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

void push_ups(int n) {
    for (int k = 0; k < n; ++k) memplat::push_key(dos::K_UP);
}

std::string option_item(int item) {
    return std::string(shell::option_menu + (item - 1) * 20, 20);
}

std::string help_row(int row) {
    return std::string(shell::helptext + (row - 1) * 60, 60);
}

// The Options menu as it opens: frame at column 14, row 3, twelve items of
// 20, the bar on `bar`.
void expect_options_menu(int bar) {
    expect_cells(14, 3, std::string(1, TL), BORDER);
    expect_cells(35, 16, std::string(1, BR), BORDER);
    for (int item = 1; item <= 12; ++item)
        expect_cells(15, 3 + item, option_item(item), item == bar ? BAR : BOX);
}

// The help box: columns 10 to 71, rows 3 to 22, help rows from `first`.
void expect_help_box(int first) {
    expect_cells(10, 3, std::string(1, TL), BORDER);
    for (int r = 0; r < 18; ++r) expect_cells(11, 4 + r, help_row(first + r), BOX);
    expect_cells(10, 22, std::string(1, BL), BORDER);
}

TEST(QobOptions, MenuOpensOnItsLastItemAndLeavesThePageAsItWas) {
    temp_file f(numbered_lines(100));
    memplat::reset();
    std::vector<dos::cell> page;
    memplat::push_check([&] { page = snapshot(); });
    memplat::push_key(dos::key_for_ascii('o'));
    memplat::push_check([] { expect_options_menu(12); });
    memplat::push_key(dos::K_ESC);
    memplat::push_check([&] { EXPECT_EQ(first_difference(snapshot(), page), ""); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_EQ(memplat::timed_waits(), 0);
}

// A key the menu does not take closes it and is the next command.
TEST(QobOptions, F5WhileTheMenuIsOpenTogglesHexMode) {
    temp_file f(numbered_lines(100));
    memplat::reset();
    memplat::push_key(dos::key_for_ascii('O'));
    memplat::push_check([] { expect_options_menu(12); });
    memplat::push_key(dos::K_F5);
    memplat::push_check([] {
        EXPECT_EQ(page_model::shown_line(), "N/A");
        EXPECT_NE(memplat::row_text(15).substr(14, 20), option_item(12)) << "no menu left";
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// Each item does what its key does.
TEST(QobOptions, ItemsRunTheCommandsOfTheirKeys) {
    temp_file f(numbered_lines(100));
    struct choice {
        int item;
        std::vector<uint16_t> then; // keys for the command's own prompt
        std::function<void()> check;
    };
    const std::vector<choice> choices = {
        {1, {dos::K_DOWN}, [] { expect_help_box(2); }},
        {5, {}, [] { EXPECT_EQ(page_model::shown_line(), "N/A"); }},
        {6, {'5', '6', dos::K_ENTER}, [] { EXPECT_EQ(page_model::shown_byte(), "56"); }},
        {7, {'4', '0', dos::K_ENTER}, [] { EXPECT_EQ(page_model::shown_line(), "40"); }},
        {12, {}, [] { EXPECT_EQ(dos::screen().rows, 25); }},
    };
    for (const choice& c : choices) {
        SCOPED_TRACE(c.item);
        memplat::config window;
        if (c.item == 12) window.window_rows = 50; // the screen mode's item makes it 80x25
        memplat::reset(window);
        memplat::push_key(dos::key_for_ascii('o'));
        push_ups(12 - c.item);
        memplat::push_key(dos::K_ENTER);
        for (uint16_t k : c.then) memplat::push_key(k < 0x100 ? dos::key_for_ascii(k) : k);
        memplat::push_check(c.check);
        if (c.item == 1) memplat::push_key(dos::K_ESC); // the box first
        memplat::push_key(dos::K_ESC);
        EXPECT_EQ(run(f.path()), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

// Marking takes the mouse: the pointer is back on the screen while it runs,
// whether it was started from the menu or with F8.
TEST(QobOptions, MarkBlockShowsThePointer) {
    temp_file f(numbered_lines(100));
    for (bool from_menu : {true, false}) {
        SCOPED_TRACE(from_menu);
        memplat::reset();
        if (from_menu) {
            memplat::push_key(dos::key_for_ascii('o'));
            push_ups(4);
            memplat::push_check([] { expect_options_menu(8); });
            memplat::push_key(dos::K_ENTER);
        } else {
            memplat::push_key(dos::K_F8);
        }
        memplat::push_check([] { EXPECT_EQ(mouse::ring().shown, 1); });
        memplat::push_keys({dos::K_ESC, dos::K_ESC});
        EXPECT_EQ(run(f.path()), 0);
    }
}

TEST(QobHelp, OpensWithHAndF1AndScrolls) {
    temp_file f(numbered_lines(100));
    memplat::reset();
    std::vector<dos::cell> page;
    memplat::push_check([&] { page = snapshot(); });
    memplat::push_key(dos::key_for_ascii('h'));
    memplat::push_check([] { expect_help_box(1); });
    memplat::push_key(dos::K_DOWN); // the wheel comes as Down and Up
    memplat::push_check([] { expect_help_box(2); });
    memplat::push_key(dos::K_END);
    memplat::push_check([] { expect_help_box(110); });
    memplat::push_key(dos::K_ESC);
    memplat::push_check([&] { EXPECT_EQ(first_difference(snapshot(), page), ""); });
    // It opens where it was left.
    memplat::push_key(dos::K_F1);
    memplat::push_check([] { expect_help_box(110); });
    memplat::push_key(dos::K_HOME);
    memplat::push_key(dos::K_UP);
    memplat::push_check([] { expect_help_box(1); });
    // A key it does not take closes it and is the next command.
    memplat::push_key(dos::K_F5);
    memplat::push_check([] { EXPECT_EQ(page_model::shown_line(), "N/A"); });
    memplat::push_key(dos::key_for_ascii('H'));
    memplat::push_check([] { expect_help_box(1); });
    memplat::push_keys({dos::K_ENTER, dos::K_ESC});
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// The help box is as high as the screen: 36 lines with 43 rows, 43 with 50.
TEST(QobHelp, TallerOnATallerScreen) {
    temp_file f(numbered_lines(10));
    memplat::reset();
    dos::textmode(dos::C4350);
    memplat::push_key(dos::K_F1);
    memplat::push_check([] {
        for (int r = 0; r < 43; ++r) expect_cells(11, 4 + r, help_row(1 + r), BOX);
        expect_cells(10, 47, std::string(1, BL), BORDER);
    });
    memplat::push_keys({dos::K_ESC, dos::K_ESC});
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// Every column of the menu line as drawn: a letter belongs to a label that
// the click acts as, a blank (and what lies past the arrows) to nothing.
TEST(QobMouse, MenuLineAsDrawnAgreesWithTheClickTable) {
    temp_file f("short\n");
    memplat::reset();
    memplat::push_check([] {
        const std::string line = memplat::row_text(1);
        for (int column = 0; column < 80; ++column) {
            const bool label = column < 64 && line[column] != ' ';
            EXPECT_EQ(top_line_key(column) != 0, label) << "mouse column " << column;
        }
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(f.path()), 0);
}

// A click is one command; the screen column is the mouse column + 1.
TEST(QobMouse, ClicksOnTheMenuLineActAsKeys) {
    temp_file f(numbered_lines(300));
    memplat::reset();
    auto line_is = [](const char* line) {
        memplat::push_check([line] { EXPECT_EQ(page_model::shown_line(), line); });
    };
    memplat::push_click(48, 1); // PgDn
    line_is("24");
    memplat::push_click(64, 1); // down arrow
    line_is("25");
    memplat::push_click(62, 1); // up arrow
    line_is("24");
    memplat::push_click(43, 1); // PgUp
    line_is("1");
    memplat::push_click(58, 1); // End
    line_is("280");
    memplat::push_click(53, 1); // Home
    line_is("1");
    memplat::push_click(16, 1); // Options
    memplat::push_check([] { expect_options_menu(12); });
    memplat::push_key(dos::K_ESC);
    memplat::push_click(30, 1); // Help
    memplat::push_check([] { expect_help_box(1); });
    memplat::push_key(dos::K_ESC);
    memplat::push_mouse(0, true, 35, 1); // Exit
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// Blanks between labels, anything below the menu line and the middle button
// do nothing, and start no repeat timer.
TEST(QobMouse, ClicksOnBlanksAndBelowDoNothing) {
    temp_file f(numbered_lines(300));
    memplat::reset();
    std::vector<dos::cell> page;
    memplat::push_check([&] { page = snapshot(); });
    for (int col : {1, 7, 21, 38, 42, 63, 65, 70}) memplat::push_click(col, 1);
    memplat::push_click(48, 2);
    memplat::push_click(48, 10);
    memplat::push_click(48, 1, 2);
    memplat::push_check([&] { EXPECT_EQ(first_difference(snapshot(), page), ""); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_EQ(memplat::timed_waits(), 0);
}

// Held, the left button on PgDn pages on: at once, after 400 ms, then every
// 50 ms, until its release.
TEST(QobMouse, HeldLeftButtonRepeats) {
    temp_file f(numbered_lines(300));
    memplat::reset();
    memplat::push_mouse(0, true, 49, 1);
    memplat::push_check([] { EXPECT_EQ(page_model::shown_line(), "24"); });
    memplat::push_pause(400 + 3 * 50 + 20);
    memplat::push_mouse(0, false, 49, 1);
    memplat::push_check([] { EXPECT_EQ(page_model::shown_line(), "116"); });
    memplat::push_pause(1000); // released: nothing more
    memplat::push_check([] { EXPECT_EQ(page_model::shown_line(), "116"); });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// The right button anywhere is Down, repeated alike while held, until a
// newer event: its release, another button, or any key (which runs), since
// a release may never come (the terminal lost it).
TEST(QobMouse, HeldRightButtonMovesDownLineAfterLine) {
    struct end_case {
        const char* name;
        std::function<void()> push;
        const char* line; // the page's first line from then on
    };
    const end_case cases[] = {
        {"another button", [] { memplat::push_mouse(0, true, 40, 12); }, "4"},
        {"a key", [] { memplat::push_key(dos::K_PGDN); }, "27"},
        {"a key without a command", [] { memplat::push_key(dos::key_for_ascii('q')); }, "4"},
    };
    temp_file f(numbered_lines(300));
    for (const end_case& k : cases) {
        SCOPED_TRACE(k.name);
        memplat::reset();
        memplat::push_mouse(1, true, 40, 12);
        memplat::push_check([] { EXPECT_EQ(page_model::shown_line(), "2"); });
        memplat::push_pause(400 + 50); // two repeats
        memplat::push_check([] { EXPECT_EQ(page_model::shown_line(), "4"); });
        k.push();
        memplat::push_check([&] { EXPECT_EQ(page_model::shown_line(), k.line); });
        memplat::push_pause(500);
        memplat::push_check([&] { EXPECT_EQ(page_model::shown_line(), k.line); });
        memplat::push_mouse(0, false, 40, 12);
        memplat::push_mouse(1, false, 40, 12);
        memplat::push_key(dos::K_ESC);
        EXPECT_EQ(run(f.path()), 0);
        EXPECT_EQ(memplat::script_left(), 0u);
    }
}

// The pointer's range is the screen, in pixels, at start-up and after each
// switch of the number of rows.
TEST(QobMouse, RangeFollowsTheScreenRows) {
    temp_file f(numbered_lines(100));
    memplat::config window;
    window.window_rows = 50;
    memplat::reset(window);
    auto range_is = [](int rows) {
        memplat::push_check([rows] {
            const mouse::ring_values& r = mouse::ring();
            EXPECT_EQ(dos::screen().rows, rows);
            EXPECT_EQ(r.x_min, 0);
            EXPECT_EQ(r.x_max, 632);
            EXPECT_EQ(r.y_min, 0);
            EXPECT_EQ(r.y_max, (rows - 1) * 8);
        });
    };
    range_is(50);
    memplat::push_key(dos::K_F12);
    range_is(25);
    memplat::push_key(dos::K_F12);
    range_is(50);
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

// Without a mouse driver the program asks for one once and never calls the
// driver again, pop-ups included.
TEST(QobMouse, NoDriverNoCalls) {
    temp_file f(numbered_lines(100));
    memplat::config c;
    c.mouse = false;
    memplat::reset(c);
    memplat::push_key(dos::key_for_ascii('o'));
    memplat::push_check([] { expect_options_menu(12); });
    memplat::push_key(dos::K_ESC);
    memplat::push_key(dos::K_F1);
    memplat::push_key(dos::K_ESC);
    memplat::push_key(dos::key_for_ascii('c'));
    memplat::push_keys({dos::K_ENTER, dos::K_ESC});
    EXPECT_EQ(run(f.path()), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
    EXPECT_EQ(dos::mouse_driver_calls(), 1);
}

} // namespace
