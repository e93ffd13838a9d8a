// The pop-up menu on the in-memory console: layout, keys, clicks, the wait
// for a press, and the screen put back after erase_menu.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/mouse_driver.h"
#include "screen_check.h"
#include "widgets/item_table.h"
#include "widgets/t_menu.h"

namespace {

using namespace testscreen;

constexpr int ITEM = 0x1E, BAR = 0x4F, FRAME = 0x1B;

// `count` items "Item 1", "Item 2", ... each padded to `width`.
std::string items_text(int count, int width) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        std::string item = "Item " + std::to_string(k);
        item.resize(static_cast<size_t>(width), ' ');
        text += item;
    }
    return text;
}

std::string item(int k, int width) {
    return items_text(k, width).substr((k - 1) * width);
}

void start(bool mouse = true) {
    memplat::config c;
    c.mouse = mouse;
    memplat::reset(c);
    fill_pattern();
}

// The first opening puts the bar on the last row; the frame, items and bar
// are drawn cell by cell as laid out, and nothing outside the frame changes.
TEST(Menu, FirstOpeningLayoutAndBarOnLastRow) {
    struct {
        int count, width, col;
    } cases[] = {{14, 28, 22}, {12, 20, 14}}; // Colors-like, Options-like
    for (auto& k : cases) {
        SCOPED_TRACE(k.count);
        start();
        std::vector<dos::cell> before = snapshot();
        std::string text = items_text(k.count, k.width);
        t_menu menu(text.data(), static_cast<int>(text.size()));
        menu.use_mouse();
        int right = k.col + k.width + 1, bottom = 3 + k.count + 1;
        memplat::push_check([&] {
            expect_cells(k.col, 3, frame_row(TL, std::string(k.width, H), TR), FRAME);
            for (int r = 0; r < k.count; ++r) {
                expect_cells(k.col, 4 + r, std::string(1, V), FRAME);
                expect_cells(k.col + 1, 4 + r, item(r + 1, k.width), r == k.count - 1 ? BAR : ITEM);
                expect_cells(right, 4 + r, std::string(1, V), FRAME);
            }
            expect_cells(k.col, bottom, frame_row(BL, std::string(k.width, H), BR), FRAME);
            expect_outside_unchanged(before, k.col, 3, right, bottom);
        });
        memplat::push_key(dos::K_ENTER);
        EXPECT_EQ(menu.make_menu(k.width, k.count, k.col, 3, ITEM, BAR, FRAME), k.count);
        menu.erase_menu();
        EXPECT_EQ(first_difference(snapshot(), before), "");
    }
}

// Keys are told apart by scan code; each case opens a fresh menu of 20
// items in 5 rows (bar on row 5, item 5) and ends with Enter.
TEST(Menu, MoveKeys) {
    using namespace dos;
    struct {
        std::vector<uint16_t> keys;
        int chosen, first;
    } cases[] = {
        {{}, 5, 0},
        {{K_HOME}, 1, 0},
        {{0x4700}, 1, 0},                           // the keypad's Home
        {{K_UP}, 4, 0},                             // the bar moves inside the window
        {{K_HOME, K_UP}, 1, 0},                     // Up on the first row of the first page
        {{K_DOWN}, 6, 1},                           // the window moves by one item
        {{K_PGUP}, 1, 0},                           // bar to the first row
        {{K_PGUP, K_PGUP}, 1, 0},                   // at the top already
        {{K_PGDN}, 10, 5},                          // bar on the last row: one page
        {{K_HOME, K_PGDN}, 5, 0},                   // bar to the last row
        {{K_PGDN, K_PGDN, K_PGDN, K_PGDN}, 20, 15}, // stops at the end
        {{K_END}, 20, 15},
        {{K_END, K_DOWN}, 20, 15}, // Down on the last row of the last page
        {{K_END, K_PGUP, K_PGUP}, 11, 10},
        {{K_PGDN, K_PGDN, K_PGDN, K_PGUP, K_PGUP, K_PGUP}, 6, 5}, // bar up first
    };
    for (auto& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.keys));
        start();
        std::string text = items_text(20, 10);
        t_menu menu(text.data(), static_cast<int>(text.size()));
        for (uint16_t key : k.keys) memplat::push_key(key);
        memplat::push_key(K_ENTER);
        EXPECT_EQ(menu.make_menu(10, 5, 5, 5, ITEM, BAR, FRAME), k.chosen);
        EXPECT_EQ(menu.first_visible(), k.first);
        menu.erase_menu();
    }
}

// Esc leaves with 0 and is taken; a key the menu does not handle leaves
// with 0 and stays queued for the owner (F1, the keypad's Enter).
TEST(Menu, LeavingKeys) {
    struct {
        uint16_t key;
        bool stays;
    } cases[] = {{dos::K_ESC, false}, {dos::K_F1, true}, {0xE00D, true}, {dos::K_F5, true}};
    for (auto& k : cases) {
        start();
        std::vector<dos::cell> before = snapshot();
        std::string text = items_text(12, 20);
        t_menu menu(text.data(), static_cast<int>(text.size()));
        memplat::push_key(dos::K_UP);
        memplat::push_key(k.key);
        EXPECT_EQ(menu.make_menu(20, 12, 14, 3, ITEM, BAR, FRAME), 0);
        menu.erase_menu();
        EXPECT_EQ(first_difference(snapshot(), before), "");
        if (k.stays) {
            ASSERT_EQ(dos::key_queue().size(), 1u);
            EXPECT_EQ(dos::key_queue().front(), k.key);
        } else {
            EXPECT_TRUE(dos::key_queue().empty());
        }
        // The next opening keeps the bar where it stood.
        memplat::push_key(dos::K_ENTER);
        dos::key_queue().clear();
        EXPECT_EQ(menu.make_menu(20, 12, 14, 3, ITEM, BAR, FRAME), 11);
        menu.erase_menu();
    }
}

// A menu of 12 items of 20 in 5 rows at (14, 3): item cells 15-34 x 4-8,
// up-arrow block 25-27 and down-arrow block 29-31 on the top edge.
TEST(Menu, Clicks) {
    struct {
        const char* what;
        std::vector<uint16_t> keys_before;
        int col, row;
        int result, first; // -1: the menu stays open (Esc then closes it)
    } cases[] = {
        {"top left corner", {}, 14, 3, 0, 0},
        {"top right corner", {}, 35, 3, 0, 0},
        {"bottom left corner", {}, 14, 9, 0, 0},
        {"bottom right corner", {}, 35, 9, 0, 0},
        {"left edge", {}, 14, 6, 0, 0},
        {"right edge", {}, 35, 6, 0, 0},
        {"bottom edge", {}, 20, 9, 0, 0},
        {"top edge left of the blocks", {}, 16, 3, 0, 0},
        {"top edge between the blocks", {}, 28, 3, 0, 0},
        {"top edge right of the blocks", {}, 33, 3, 0, 0},
        {"outside the menu", {}, 60, 20, 0, 0},
        {"down block shown", {}, 30, 3, -1, 5},
        {"up block not shown", {}, 26, 3, -1, 0},
        {"up block shown", {dos::K_END}, 25, 3, -1, 2},
        {"down block not shown", {dos::K_END}, 31, 3, -1, 7},
        {"an item", {}, 20, 5, 2, 0},
        {"an item after paging", {dos::K_PGDN}, 34, 8, 10, 5},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        start();
        std::vector<dos::cell> before = snapshot();
        std::string text = items_text(12, 20);
        t_menu menu(text.data(), static_cast<int>(text.size()));
        menu.use_mouse();
        for (uint16_t key : k.keys_before) memplat::push_key(key);
        memplat::push_click(k.col, k.row);
        if (k.result < 0) memplat::push_key(dos::K_ESC);
        EXPECT_EQ(menu.make_menu(20, 5, 14, 3, ITEM, BAR, FRAME), k.result < 0 ? 0 : k.result);
        EXPECT_EQ(menu.first_visible(), k.first);
        EXPECT_TRUE(dos::key_queue().empty()) << "a click takes no key";
        menu.erase_menu();
        EXPECT_EQ(first_difference(snapshot(), before), "");
    }
}

TEST(Menu, ClickedItemIsHighlightedAtTheNextOpening) {
    start();
    std::string text = items_text(12, 20);
    t_menu menu(text.data(), static_cast<int>(text.size()));
    menu.use_mouse();
    memplat::push_click(20, 5); // row 1: item 2
    EXPECT_EQ(menu.make_menu(20, 5, 14, 3, ITEM, BAR, FRAME), 2);
    menu.erase_menu();
    memplat::push_check([] {
        expect_cells(15, 5, item(2, 20), BAR);
        expect_cells(15, 8, item(5, 20), ITEM);
    });
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(menu.make_menu(20, 5, 14, 3, ITEM, BAR, FRAME), 2);
    menu.erase_menu();
}

// The arrow blocks are drawn exactly while items are hidden above or below.
TEST(Menu, ArrowBlocksFollowTheWindow) {
    start();
    std::string text = items_text(12, 20);
    t_menu menu(text.data(), static_cast<int>(text.size()));
    const std::string up = " \x18 ", down = " \x19 ";
    memplat::push_check([&] {
        expect_cells(25, 3, std::string(3, H), FRAME);
        expect_cells(29, 3, down, BAR);
    });
    memplat::push_key(dos::K_PGDN);
    memplat::push_check([&] {
        expect_cells(25, 3, up, BAR);
        expect_cells(28, 3, std::string(1, H), FRAME);
        expect_cells(29, 3, down, BAR);
    });
    memplat::push_key(dos::K_END);
    memplat::push_check([&] {
        expect_cells(25, 3, up, BAR);
        expect_cells(29, 3, std::string(3, H), FRAME);
    });
    EXPECT_EQ(menu.make_menu(20, 5, 14, 3, ITEM, BAR, FRAME), 0);
    menu.erase_menu();

    start();
    t_menu all_fit(text.data(), static_cast<int>(text.size()));
    memplat::push_check([] { expect_cells(15, 3, std::string(20, H), FRAME); });
    EXPECT_EQ(all_fit.make_menu(20, 12, 14, 3, ITEM, BAR, FRAME), 0);
    all_fit.erase_menu();
}

// Holding the left button on an arrow block pages once; each new press
// pages once more.
TEST(Menu, HeldButtonPagesOnce) {
    start();
    std::string text = items_text(30, 20);
    t_menu menu(text.data(), static_cast<int>(text.size()));
    menu.use_mouse();
    memplat::push_mouse(0, true, 30, 3);
    // Other input while the left button stays down: the right button.
    for (int i = 0; i < 4; ++i) {
        memplat::push_mouse(1, true, 60, 20);
        memplat::push_mouse(1, false, 60, 20);
    }
    memplat::push_check([&] { EXPECT_EQ(menu.first_visible(), 5); });
    memplat::push_mouse(0, false, 30, 3);
    memplat::push_click(30, 3);
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(menu.make_menu(20, 5, 14, 3, ITEM, BAR, FRAME), 0);
    EXPECT_EQ(menu.first_visible(), 10);
    menu.erase_menu();
}

// The press that opened the menu is no choice; a press released before the
// menu read it lets the keys typed before it act, then closes the menu.
TEST(Menu, PressesNotTakenForClicks) {
    start();
    std::string text = items_text(12, 20);
    t_menu menu(text.data(), static_cast<int>(text.size()));
    menu.use_mouse();
    dos::mouse_driver_event(0, true, 20, 5); // on item 2, before the menu opens
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(menu.make_menu(20, 12, 14, 3, ITEM, BAR, FRAME), 12);
    menu.erase_menu();

    // Two keys typed, then a click on item 2 over before the menu looks.
    memplat::push_check([] {
        dos::key_queue().push_back(dos::K_UP);
        dos::key_queue().push_back(dos::K_UP);
        dos::mouse_driver_event(0, true, 20, 5);
        dos::mouse_driver_event(0, false, 20, 5);
    });
    // Then input that is no key: the press is read while it goes on.
    for (int i = 0; i < 4; ++i) memplat::push_mouse(1, i % 2 == 0, 60, 20);
    EXPECT_EQ(menu.make_menu(20, 12, 14, 3, ITEM, BAR, FRAME), 0);
    EXPECT_EQ(menu.highlighted(), 10);
    menu.erase_menu();
}

// Without use_mouse the menu never calls the mouse driver.
TEST(Menu, NoDriverCallsWithoutTheMouse) {
    start();
    std::string text = items_text(12, 20);
    t_menu menu(text.data(), static_cast<int>(text.size()));
    int calls = dos::mouse_driver_calls();
    memplat::push_click(20, 5);
    memplat::push_keys({dos::K_DOWN, dos::K_ENTER});
    EXPECT_EQ(menu.make_menu(20, 5, 14, 3, ITEM, BAR, FRAME), 6);
    menu.erase_menu();
    EXPECT_EQ(dos::mouse_driver_calls(), calls);
}

// A text that is not a multiple of the width ends in a shorter item, shown
// padded with blanks.
TEST(Menu, ShortLastItem) {
    start();
    std::string text = items_text(2, 20) + "Last";
    t_menu menu(text.data(), static_cast<int>(text.size()));
    memplat::push_check([] {
        expect_cells(15, 6, "Last" + std::string(16, ' '), BAR);
        expect_cells(35, 6, std::string(1, V), FRAME);
    });
    memplat::push_key(dos::K_ENTER);
    EXPECT_EQ(menu.make_menu(20, 3, 14, 3, ITEM, BAR, FRAME), 3);
    menu.erase_menu();
}

// More rows asked than there are items: the menu is as high as its items
// and every row is an item.
TEST(Menu, MoreRowsThanItems) {
    start();
    std::vector<dos::cell> before = snapshot();
    std::string text = items_text(3, 20);
    t_menu menu(text.data(), static_cast<int>(text.size()));
    memplat::push_check([&] {
        expect_cells(14, 7, frame_row(BL, std::string(20, H), BR), FRAME);
        expect_outside_unchanged(before, 14, 3, 35, 7);
    });
    memplat::push_keys({dos::K_END, dos::K_PGDN, dos::K_ENTER});
    EXPECT_EQ(menu.make_menu(20, 10, 14, 3, ITEM, BAR, FRAME), 3);
    EXPECT_EQ(menu.first_visible(), 0);
    menu.erase_menu();
}

// How a text is cut into items, and what each item shows.
TEST(ItemTable, CutsTextsIntoItems) {
    struct {
        std::string text;
        int width;
        std::vector<std::string> shown; // each item's cells, blank-padded
    } cases[] = {
        {"abcdefgh", 4, {"abcd", "efgh"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij  "}},
        {"ab\ncdefg", 4, {"ab  ", "cdef", "g   "}},
        {"abcd\nefgh\n", 4, {"abcd", "efgh"}}, // a line break after a full item
        {"abcd\r\nefgh\r\n", 4, {"abcd", "efgh"}},
        {"a\rb\n\ncd", 4, {"ab  ", "    ", "cd  "}}, // CR not counted; an empty line
        {"", 4, {}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.text));
        widgets::item_table t;
        t.build(reinterpret_cast<const unsigned char*>(k.text.data()),
                static_cast<int>(k.text.size()), k.width);
        ASSERT_EQ(t.count(), static_cast<int>(k.shown.size()));
        for (int i = 0; i < t.count(); ++i) {
            std::vector<dos::cell> cells(static_cast<size_t>(k.width));
            t.fill(i, k.width, 0x17, cells.data());
            std::string s;
            for (auto& c : cells) {
                s += static_cast<char>(c.ch);
                EXPECT_EQ(c.attr, 0x17);
            }
            EXPECT_EQ(s, k.shown[static_cast<size_t>(i)]);
        }
    }
}

} // namespace
