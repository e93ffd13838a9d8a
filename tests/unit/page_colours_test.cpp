// The viewer's colours: the mark's colour by the screen's mode, and the hot
// keys that keep the menu line's background whatever key colour is set.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "viewer/page_colours.h"

namespace {

TEST(PageColours, MarkByModeAndKeysOnTheMenuBackground) {
    struct row {
        unsigned char mode;
        int top_banner, key, mark, key_shown;
    };
    const row rows[] = {
        {dos::C80, 0x3E, 0x04, 0x7F, 0x34},  // colour: the key's foreground on cyan
        {dos::MONO, 0x70, 0x0F, 0x01, 0x7F}, // monochrome: the mark of its own
        {dos::BW80, 0x70, 0x1F, 0x01, 0x7F}, // a key colour's background never shows
    };
    for (const row& r : rows) {
        viewer::page_colours c(r.top_banner, 0x3F, 0x07, 0x3E, r.key, r.mode);
        EXPECT_EQ(c.mark, r.mark) << int(r.mode);
        EXPECT_EQ(c.key, r.key_shown) << int(r.mode);
        EXPECT_EQ(c.current, 0x07);
        EXPECT_EQ(c.text, 0x07);
    }
    // A new menu background: the keys take it when set again.
    viewer::page_colours c(0x3E, 0x3F, 0x07, 0x3E, 0x04, dos::C80);
    c.top_banner = 0x1E;
    c.set_key(0x24);
    EXPECT_EQ(c.key, 0x14);
}

} // namespace
