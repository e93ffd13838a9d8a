// The information box on the in-memory console: geometry at 25 and 50 rows,
// paging keys, clicks, and the screen put back after erase_info.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "screen_check.h"
#include "widgets/t_info.h"

namespace {

using namespace testscreen;

constexpr int TEXT = 0x30, BLOCK = 0x4E, FRAME = 0x3F;

// A help-like text: 126 lines of 60 characters.
std::string line(int n) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", n % 1000);
    std::string text = std::string("Line ") + number;
    text.resize(60, ' ');
    return text;
}

const std::string& help() {
    static std::string text = [] {
        std::string t;
        for (int n = 1; n <= 126; ++n) t += line(n);
        return t;
    }();
    return text;
}

void start(int rows) {
    memplat::reset();
    if (rows != 25) dos::textmode(dos::C4350);
    ASSERT_EQ(dos::screen().rows, rows);
    fill_pattern();
}

// The box as the help command opens it: columns 10 to 71, rows 3 to screen - 3.
void open(t_info& box) {
    box.make_info(60, dos::screen().rows - 7, 10, 3, TEXT, BLOCK, FRAME);
}

// The frame, the lines from `first` (from 0) and the arrow blocks, cell by cell.
void expect_box(int first, bool up, bool down) {
    int rows = dos::screen().rows - 7;
    std::string top = std::string(1, TL) + std::string(60, H) + std::string(1, TR);
    expect_cells(10, 3, top.substr(0, 51), FRAME);
    expect_cells(61, 3, up ? " \x18 " : std::string(3, H), up ? BLOCK : FRAME);
    expect_cells(64, 3, std::string(1, H), FRAME);
    expect_cells(65, 3, down ? " \x19 " : std::string(3, H), down ? BLOCK : FRAME);
    expect_cells(68, 3, top.substr(58), FRAME);
    for (int r = 0; r < rows; ++r) {
        expect_cells(10, 4 + r, std::string(1, V), FRAME);
        int n = first + r + 1;
        expect_cells(11, 4 + r, n <= 126 ? line(n) : std::string(60, ' '), TEXT);
        expect_cells(71, 4 + r, std::string(1, V), FRAME);
    }
    expect_cells(10, 4 + rows, frame_row(BL, std::string(60, H), BR), FRAME);
}

TEST(InfoBox, GeometryAt25And50Rows) {
    for (int rows : {25, 50}) {
        SCOPED_TRACE(rows);
        start(rows);
        std::vector<dos::cell> before = snapshot();
        t_info box(help().data(), static_cast<int>(help().size()));
        memplat::push_check([&] {
            expect_box(0, false, true);
            expect_outside_unchanged(before, 10, 3, 71, rows - 3);
        });
        open(box);
        box.erase_info();
        EXPECT_EQ(first_difference(snapshot(), before), "");
    }
}

TEST(InfoBox, Keys) {
    using namespace dos;
    struct {
        std::vector<uint16_t> keys;
        int first;
    } cases[] = {
        {{K_UP}, 0}, // on the first line
        {{K_DOWN}, 1},
        {{K_DOWN, K_UP}, 0},
        {{K_END}, 108}, // the last 18 lines
        {{K_END, K_DOWN}, 108},
        {{K_PGDN}, 18},
        {{K_PGDN, K_PGDN, K_PGDN, K_PGDN, K_PGDN}, 90},
        {{K_PGDN, K_PGDN, K_PGDN, K_PGDN, K_PGDN, K_PGDN}, 108},
        {{K_PGDN, K_PGDN, K_PGDN, K_PGDN, K_PGDN, K_PGDN, K_PGDN}, 108},
        {{K_END, K_PGUP}, 90},
        {{K_DOWN, K_PGUP}, 0},
        {{K_END, K_HOME}, 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.keys));
        start(25);
        t_info box(help().data(), static_cast<int>(help().size()));
        for (uint16_t key : k.keys) memplat::push_key(key);
        memplat::push_check([&] { expect_box(k.first, k.first > 0, k.first < 108); });
        memplat::push_key(K_ENTER);
        open(box);
        EXPECT_EQ(box.first_visible(), k.first);
        EXPECT_TRUE(dos::key_queue().empty());
        box.erase_info();
    }
}

// Left at its end with 25 rows and opened again with 50: blank rows below
// the last line and the down-arrow block; a page down or End pulls the last
// line to the bottom row, Down does nothing.
TEST(InfoBox, OpenedTallerAfterAScreenSwitch) {
    struct {
        const char* what;
        uint16_t key;
        int col, row; // a click instead of the key when col > 0
        int first;
    } cases[] = {
        {"Down", dos::K_DOWN, 0, 0, 108},
        {"PgDn", dos::K_PGDN, 0, 0, 83},
        {"End", dos::K_END, 0, 0, 83},
        {"down block", 0, 66, 3, 83},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        start(25);
        t_info box(help().data(), static_cast<int>(help().size()));
        box.use_mouse();
        memplat::push_key(dos::K_END);
        open(box);
        box.erase_info();
        dos::textmode(dos::C4350);
        fill_pattern();
        std::vector<dos::cell> before = snapshot();
        memplat::push_check([] { expect_box(108, true, true); });
        if (k.col > 0)
            memplat::push_click(k.col, k.row);
        else
            memplat::push_key(k.key);
        memplat::push_check([&] { expect_box(k.first, true, k.first != 83); });
        memplat::push_key(dos::K_ESC);
        open(box);
        EXPECT_EQ(box.first_visible(), k.first);
        box.erase_info();
        EXPECT_EQ(first_difference(snapshot(), before), "");
    }
}

// Only the arrow blocks scroll; every other click closes the box, and an
// arrow block that is not shown does nothing.
TEST(InfoBox, Clicks) {
    struct {
        const char* what;
        bool paged_first; // PgDn before the click
        int col, row;
        bool stays;
        int first;
    } cases[] = {
        {"inside the text", false, 30, 10, false, 0},
        {"left edge", false, 10, 10, false, 0},
        {"right edge", false, 71, 10, false, 0},
        {"bottom edge", false, 30, 22, false, 0},
        {"outside the box", false, 5, 5, false, 0},
        {"top edge left of the blocks", false, 30, 3, false, 0},
        {"top edge between the blocks", false, 64, 3, false, 0},
        {"top right corner", false, 71, 3, false, 0},
        {"down block", false, 67, 3, true, 18},
        {"up block not shown", false, 62, 3, true, 0},
        {"up block", true, 61, 3, true, 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        start(25);
        std::vector<dos::cell> before = snapshot();
        t_info box(help().data(), static_cast<int>(help().size()));
        box.use_mouse();
        if (k.paged_first) memplat::push_key(dos::K_PGDN);
        memplat::push_click(k.col, k.row);
        memplat::push_key(dos::K_F5);
        open(box);
        EXPECT_EQ(box.first_visible(), k.first);
        // Closed by the click, the F5 is never reached; still open, F5 closes
        // the box and stays queued.
        EXPECT_EQ(dos::key_queue().size(), k.stays ? 1u : 0u);
        EXPECT_EQ(memplat::script_left() > 0, !k.stays);
        box.erase_info();
        EXPECT_EQ(first_difference(snapshot(), before), "");
    }
}

} // namespace
