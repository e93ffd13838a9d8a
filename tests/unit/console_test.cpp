// The console's cell grid and keyboard services: rectangles read back exactly
// as written, refused off the screen; modes and their rows; the two keyboard
// services' codes for the grey keys.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"

namespace {

TEST(Console, GettextReadsBackWhatPuttextWrote) {
    dos::textmode(dos::C80);
    unsigned char in[3 * 2 * 2], out[3 * 2 * 2];
    // Twelve bytes: three columns by two rows, a character and an attribute for each cell.
    for (int i = 0; i < 12; ++i) in[i] = static_cast<unsigned char>(0xB0 + i);
    ASSERT_EQ(dos::puttext(78, 24, 80, 25, in), 1);
    ASSERT_EQ(dos::gettext(78, 24, 80, 25, out), 1);
    EXPECT_EQ(0, memcmp(in, out, sizeof in));
    // Cells run row by row, character before attribute, so column 79 of row 24 is the second cell
    // and its character is in[2], 0xB0 + 2.
    EXPECT_EQ(memplat::char_at(79, 24), 0xB2);
    EXPECT_EQ(dos::puttext(79, 25, 81, 25, in), 0) << "a rectangle off the screen is refused";
}

TEST(Console, RectanglesOnAndOffTheScreen) {
    const struct {
        int mode, left, top, right, bottom;
        bool on_screen;
        const char* what;
    } rows[] = {
        {dos::C80, 1, 1, 80, 25, true, "the whole screen"},
        {dos::C80, 80, 25, 80, 25, true, "the bottom-right cell"},
        {dos::C80, 5, 3, 5, 20, true, "one column"},
        {dos::C4350, 1, 50, 80, 50, true, "row 50 of 50"},
        {dos::C80, 1, 26, 80, 26, false, "row 26 of 25"},
        {dos::C80, 0, 1, 1, 1, false, "column 0"},
        {dos::C80, 80, 1, 81, 1, false, "column 81"},
        {dos::C80, 10, 5, 9, 5, false, "right of left"},
        {dos::C80, 1, 5, 1, 4, false, "bottom above top"},
    };
    for (const auto& r : rows) {
        // A fresh screen for each row of the table, so cells written by the row before cannot pass
        // for this one's.
        memplat::reset();
        dos::textmode(r.mode);
        const std::string before = memplat::screen_text();
        int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        // The reversed rectangles give a width or height of 0 (10 to 9 is 9 - 10 + 1), which would
        // leave the buffers empty; one cell's two bytes keep in[1] valid.
        std::size_t n = w > 0 && h > 0 ? static_cast<std::size_t>(w * h * 2) : 2;
        std::vector<unsigned char> in(n), out(n, 0);
        for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<unsigned char>(i * 7 + 3);
        // The bool compares as 1 or 0, so both calls must return exactly that.
        EXPECT_EQ(dos::puttext(r.left, r.top, r.right, r.bottom, in.data()), r.on_screen) << r.what;
        EXPECT_EQ(dos::gettext(r.left, r.top, r.right, r.bottom, out.data()), r.on_screen)
            << r.what;
        if (r.on_screen) {
            EXPECT_EQ(in, out) << r.what;
            // The second byte of the first cell, 1 * 7 + 3 = 10.
            EXPECT_EQ(memplat::attr_at(r.left, r.top), in[1]) << r.what << ": own attribute";
        } else {
            EXPECT_EQ(memplat::screen_text(), before) << r.what << ": screen unchanged";
            EXPECT_EQ(out, std::vector<unsigned char>(n, 0)) << r.what << ": nothing read";
        }
    }
}

TEST(Console, ModeSixtyFourTakesTheRowsTheDisplayHas) {
    // The tallest of 50, 43 and 25 rows that fits is taken: 49 available give 43, 42 give 25, and
    // 25 is also the floor when the display has 24.
    const struct {
        int available, rows;
    } rows[] = {{60, 50}, {50, 50}, {49, 43}, {43, 43}, {42, 25}, {24, 25}};
    for (const auto& r : rows) {
        memplat::config c;
        c.rows_available = r.available;
        memplat::reset(c);
        dos::textmode(dos::C4350);
        dos::text_info ti;
        dos::gettextinfo(&ti);
        EXPECT_EQ(ti.screenheight, r.rows) << r.available << " rows available";
        // The mode number stays the same even when it got 25 rows, so the height has to be read
        // from screenheight.
        EXPECT_EQ(ti.currmode, dos::C4350);
        dos::textmode(dos::C80);
        dos::gettextinfo(&ti);
        EXPECT_EQ(ti.screenheight, 25);
    }
}

// "Key waiting?" until one is, sleeping in between as the program does.
unsigned first_waiting_key() {
    // Ten rounds at most: a key that never comes gives 0 and a failed test, not an endless loop.
    for (int i = 0; i < 10; ++i) {
        if (unsigned k = dos::_bios_keybrd(0x11)) return k;
        dos::wait_input();
    }
    return 0;
}

// Asking whether a key waits never waits: keys that come later are left for
// the next wait, so a loop that drops the keys typed ahead drops only those.
TEST(Console, PeekNeverWaitsAndTheWaitTakesWhatComesNext) {
    memplat::push_typeahead({dos::K_F1, dos::K_F2});
    memplat::push_key(dos::K_F3);
    // Even keys typed ahead are not seen until a wait has brought them in; F1 and F2 come with the
    // first wait, F3 with the next.
    EXPECT_EQ(dos::_bios_keybrd(0x11), 0u);
    EXPECT_EQ(memplat::waits(), 0);
    EXPECT_TRUE(dos::wait_input());
    EXPECT_EQ(memplat::waits(), 1);
    while (dos::_bios_keybrd(0x11)) dos::_bios_keybrd(0x10); // F1 and F2, typed ahead
    EXPECT_EQ(memplat::waits(), 1) << "dropping keys typed ahead never waits";
    // Nothing is waiting now, so taking a key has to wait for it.
    EXPECT_EQ(dos::_bios_keybrd(0x10), dos::K_F3) << "the key that came later is kept";
    EXPECT_EQ(memplat::timed_waits(), 0);
}

TEST(Console, KeyServicesPeekTakeAndTheOlderServicesCodes) {
    memplat::push_keys({dos::K_HOME, dos::K_F11, dos::K_HOME, 0x1E61});
    EXPECT_EQ(first_waiting_key(), dos::K_HOME);
    EXPECT_EQ(dos::_bios_keybrd(0x11), dos::K_HOME) << "peek leaves the key";
    EXPECT_EQ(dos::_bios_keybrd(0x10), dos::K_HOME) << "grey Home keeps 0xE0";
    EXPECT_EQ(dos::_bios_keybrd(0x10), dos::K_F11);
    // Called for its waits alone: it brings the second Home in, so that the peek below finds it.
    first_waiting_key();
    EXPECT_EQ(dos::bioskey(1), 0x4700) << "the older service: grey keys as the keypad's";
    EXPECT_EQ(dos::bioskey(0), 0x4700);
    EXPECT_EQ(dos::bioskey(0), 0x1E61) << "characters unchanged";
}

} // namespace
