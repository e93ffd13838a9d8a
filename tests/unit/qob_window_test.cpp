// The whole program as the window changes size: the screen takes the new
// size, the page is drawn at it keeping its first byte, and the status line
// counts lines as wide as the window; a pop-up open meanwhile stays.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "qob_run.h"
#include "showstrm_probe.h"

namespace {

// Lines of 150 characters: two rows at 80 or 120 columns, one at 200.
std::string wide_lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        std::string l = "line " + std::to_string(i) + " ";
        l.resize(150, 'x');
        text += l + "\n";
    }
    return text;
}

bool status_says(const std::string& text) {
    return memplat::row_text(2).find(text) != std::string::npos;
}

TEST(QobWindow, ResizesRedrawThePageAtTheNewSize) {
    temp_file f(wide_lines(100));
    memplat::reset();
    memplat::push_key(dos::K_DOWN); // the page begins at byte 81
    memplat::push_resize(200, 60);
    memplat::push_check([] {
        EXPECT_EQ(dos::screen().cols, 200);
        EXPECT_EQ(dos::screen().rows, 60);
        EXPECT_TRUE(status_says("Byte 81 ")) << memplat::row_text(2);
        EXPECT_TRUE(status_says("Total Lines=101")) << memplat::row_text(2);
        // The rest of line 1 from byte 81, then a line a row.
        EXPECT_EQ(memplat::row_text(3).substr(0, 10), std::string(10, 'x'));
        EXPECT_EQ(memplat::row_text(4).substr(0, 7), "line 2 ");
        EXPECT_EQ(memplat::row_text(60).substr(0, 8), "line 58 ");
        // The menu and status rows go on to the right edge in their colours.
        EXPECT_EQ(memplat::attr_at(200, 1), memplat::attr_at(7, 1));
        EXPECT_EQ(memplat::attr_at(200, 2), memplat::attr_at(2, 2));
        EXPECT_EQ(memplat::char_at(200, 1), ' ');
    });
    memplat::push_key(dos::key_for_ascii('o')); // the Options menu
    memplat::push_resize(120, 40);
    memplat::push_check(
        [] { EXPECT_EQ(dos::screen().cols, 200) << "the screen stands while the menu is open"; });
    memplat::push_key(dos::K_ESC);
    memplat::push_check([] {
        EXPECT_EQ(dos::screen().cols, 120);
        EXPECT_EQ(dos::screen().rows, 40);
        EXPECT_TRUE(status_says("Byte 81 ")) << memplat::row_text(2);
        EXPECT_TRUE(status_says("Total Lines=201")) << memplat::row_text(2);
    });
    memplat::push_resize(80, 25);
    memplat::push_check([] {
        EXPECT_EQ(dos::screen().cols, 80);
        EXPECT_EQ(dos::screen().rows, 25);
        EXPECT_TRUE(status_says("Total Lines=201")) << memplat::row_text(2);
        EXPECT_EQ(memplat::row_text(3).substr(0, 10), std::string(10, 'x'));
    });
    memplat::push_key(dos::K_ESC);
    EXPECT_EQ(qob_run::run({f.path()}), 0);
    EXPECT_EQ(memplat::script_left(), 0u);
}

} // namespace
