// The colour rotations of the Colors menu: the edge cases of both rule sets,
// and every attribute back at its start after a full turn.
#include <gtest/gtest.h>

#include "shell/colour_rules.h"

namespace {

TEST(ColourRules, EdgeCases) {
    struct rotation {
        bool background;
        int attribute, mode, expected;
    };
    const rotation cases[] = {
        // Monochrome: the foreground cycle 1 -> 7 -> 9 -> 15 -> 1 on black; any
        // other foreground keeps its background; two backgrounds only.
        {false, 0x07, 7, 0x09},
        {false, 0x0F, 7, 0x01},
        {false, 0x70, 7, 0x70},
        {false, 0x71, 7, 0x07},
        {false, 0xF9, 7, 0x0F},
        {false, 0xF0, 2, 0x70},
        {true, 0x07, 7, 0x70},
        {true, 0x70, 7, 0x07},
        {true, 0x0F, 2, 0x70},
        {true, 0xF7, 7, 0x07},
        // Colour: 16 foregrounds and 8 backgrounds round, blink cleared.
        {false, 0x3E, 3, 0x3F},
        {false, 0x3F, 3, 0x30},
        {false, 0xBF, 64, 0x30},
        {true, 0x3E, 3, 0x4E},
        {true, 0x7E, 3, 0x0E},
        {true, 0x8E, 1, 0x1E},
        // Mode 1 (40-column colour) rotates by the colour rules.
        {false, 0x07, 1, 0x08},
        {true, 0x70, 1, 0x00},
    };
    for (const rotation& c : cases) {
        const int got = c.background ? color_background(c.attribute, c.mode)
                                     : color_foreground(c.attribute, c.mode);
        EXPECT_EQ(got, c.expected) << (c.background ? "background " : "foreground ") << std::hex
                                   << c.attribute << " mode " << std::dec << c.mode;
    }
}

// Every attribute comes back (blink aside) after 16 foreground or 8
// background steps, passing every value of its nibble once and touching
// nothing else.
TEST(ColourRules, ColourRulesTurnFullCircle) {
    for (int mode : {1, 3, 64}) {
        for (int attribute = 0; attribute < 256; ++attribute) {
            int a = attribute;
            unsigned seen = 0;
            for (int step = 0; step < 16; ++step) {
                a = color_foreground(a, mode);
                ASSERT_EQ(a & 0xF0, attribute & 0x70) << attribute;
                seen |= 1u << (a & 0x0F);
            }
            EXPECT_EQ(a, attribute & 0x7F) << "mode " << mode << " attribute " << attribute;
            EXPECT_EQ(seen, 0xFFFFu);
            a = attribute;
            seen = 0;
            for (int step = 0; step < 8; ++step) {
                a = color_background(a, mode);
                ASSERT_EQ(a & 0x8F, attribute & 0x0F) << attribute;
                seen |= 1u << (a >> 4);
            }
            EXPECT_EQ(a, attribute & 0x7F) << "mode " << mode << " attribute " << attribute;
            EXPECT_EQ(seen, 0xFFu);
        }
    }
}

// Monochrome: the visible foregrounds take turns, four steps round; the
// background swaps normal and reverse video, two steps round.
TEST(ColourRules, MonochromeRulesTurnFullCircle) {
    for (int mode : {2, 7}) {
        for (int start : {0x01, 0x07, 0x09, 0x0F}) {
            int a = start;
            for (int step = 0; step < 4; ++step) a = color_foreground(a, mode);
            EXPECT_EQ(a, start) << mode;
        }
        for (int attribute = 0; attribute < 256; ++attribute) {
            const int once = color_background(attribute, mode);
            EXPECT_TRUE(once == 0x07 || once == 0x70) << attribute;
            EXPECT_EQ(color_background(once, mode), once == 0x07 ? 0x70 : 0x07);
            EXPECT_LT(color_foreground(attribute, mode), 0x80) << attribute;
        }
    }
}

} // namespace
