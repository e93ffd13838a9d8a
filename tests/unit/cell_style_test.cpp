// PC attributes on terminals of each kind: colour order, bright colours, the
// monochrome rules, and bit 7 (found text) visible with and without blinking.
#include <gtest/gtest.h>

#include <string>

#include "platform/cell_style.h"

namespace {

// A style as text: "fg/bg" then letters for bold, blink, reverse,
// underline, invisible ("4/7 bu").
std::string show(const dos::cell_style& s) {
    std::string t = std::to_string(s.fg) + "/" + std::to_string(s.bg);
    std::string flags;
    if (s.bold) flags += 'b';
    if (s.blink) flags += 'k';
    if (s.reverse) flags += 'r';
    if (s.underline) flags += 'u';
    if (s.invisible) flags += 'i';
    return flags.empty() ? t : t + " " + flags;
}

struct row {
    int attr;
    bool mono;
    int colors;
    bool blink;
    const char* expect;
    const char* what;
};

const row rows[] = {
    // PC order black, blue, green, cyan, red, magenta, brown, grey to the
    // terminal's black, red, green, yellow, blue, magenta, cyan, white.
    {0x01, false, 256, true, "4/0", "blue"},
    {0x03, false, 256, true, "6/0", "cyan"},
    {0x04, false, 256, true, "1/0", "red"},
    {0x06, false, 256, true, "3/0", "brown"},
    {0x3E, false, 256, true, "11/6", "yellow on cyan: bright foreground"},
    {0x1F, false, 16, false, "15/4", "16 colours suffice"},
    {0x70, false, 256, true, "0/7", "background bits 4-6"},
    {0x77, false, 256, true, "7/7 i", "grey on grey cannot be read"},
    {0x7F, false, 8, true, "7/7 b", "bright white on grey can"},
    // Bit 7: bright background with 16 colours, blinking where possible.
    {0x87, false, 256, true, "7/8 k", "found text on black"},
    {0x9E, false, 256, false, "11/12", "found text, no blink"},
    {0x88, false, 16, false, "8/0 ru", "dark grey text: reverse, not grey on grey"},
    // 8 colours: bright foreground is bold; bit 7 reverse and underline.
    {0x3E, false, 8, true, "3/6 b", "8 colours"},
    {0x87, false, 8, true, "7/0 kru", "found text, 8 colours"},
    {0x87, false, 8, false, "7/0 ru", "found text, 8 colours, no blink"},
    // Monochrome modes.
    {0x07, true, 256, true, "-1/-1", "normal"},
    {0x70, true, 256, true, "-1/-1 r", "reverse"},
    {0x0F, true, 256, true, "-1/-1 b", "bright"},
    {0x09, true, 256, true, "-1/-1 bu", "bright underline"},
    {0x01, true, 256, true, "-1/-1 u", "underline"},
    {0x00, true, 256, true, "-1/-1 i", "invisible"},
    {0x80, true, 256, true, "-1/-1 i", "invisible, blink or not"},
    {0x87, true, 0, true, "-1/-1 kru", "found text"},
    {0xF0, true, 0, false, "-1/-1 u", "found text in reverse: underlined"},
    // Colour modes on a terminal without colours.
    {0x3E, false, 0, false, "-1/-1 br", "a coloured background is reverse"},
    {0x07, false, 0, false, "-1/-1", "plain text"},
    {0x11, false, 0, false, "-1/-1 i", "same colours: unreadable, as on the PC"},
};

TEST(CellStyle, AttributesOnEachKindOfTerminal) {
    for (const row& r : rows) {
        dos::display_caps caps;
        caps.colors = r.colors;
        caps.blink = r.blink;
        EXPECT_EQ(show(dos::style_for(static_cast<uint8_t>(r.attr), r.mono, caps)), r.expect)
            << r.what;
    }
}

TEST(CellStyle, BitSevenAlwaysShows) {
    const dos::display_caps kinds[] = {{0, false}, {8, false}, {16, false}, {256, false}};
    for (const auto& caps : kinds)
        for (bool mono : {false, true})
            for (int attr = 0; attr < 0x80; ++attr) {
                auto plain = dos::style_for(static_cast<uint8_t>(attr), mono, caps);
                auto found = dos::style_for(static_cast<uint8_t>(attr | 0x80), mono, caps);
                if (plain.invisible) continue;
                EXPECT_FALSE(found.invisible) << std::hex << "attr " << attr;
                EXPECT_FALSE(plain == found) << std::hex << "attr " << attr << " mono " << mono
                                             << " colors " << std::dec << caps.colors;
            }
}

} // namespace
