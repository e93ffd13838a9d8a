// Code page 437 to Unicode and back, and the stand-ins for terminals without
// Unicode.
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

TEST(Cp437, UnicodeSpotChecks) {
    const struct {
        int ch;
        char32_t u;
    } rows[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x18, U'\u2191'}, {0x19, U'\u2193'},
        {0x41, U'A'},      {0x7F, U'\u2302'}, {0x82, U'\u00E9'}, {0xB3, U'\u2502'},
        {0xC4, U'\u2500'}, {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(dos::cp437_to_unicode(static_cast<uint8_t>(r.ch)), r.u) << std::hex << r.ch;
        if (r.ch != 0) {
            EXPECT_EQ(dos::unicode_to_cp437(r.u), r.ch) << std::hex << r.ch;
        }
    }
}

TEST(Cp437, EveryByteRoundTripsAndHasAnAsciiStandIn) {
    for (int ch = 1; ch < 256; ++ch) {
        EXPECT_EQ(dos::unicode_to_cp437(dos::cp437_to_unicode(static_cast<uint8_t>(ch))), ch);
        char a = dos::cp437_to_ascii(static_cast<uint8_t>(ch));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << std::hex << ch;
    }
    EXPECT_EQ(dos::unicode_to_cp437(U'\u4E2D'), -1);
}

// Back from Unicode: the bytes' own characters and a few look-alikes, and
// nothing else anywhere in Unicode.
TEST(Cp437, OnlyThePcsCharactersAndLookAlikesHaveAByte) {
    const struct {
        char32_t u;
        int ch;
    } look_alikes[] = {{U'\u03B2', 0xE1}, {U'\u03BC', 0xE6}, {U'\u2126', 0xEA},
                       {U'\u2208', 0xEE}, {U'\u2205', 0xED}, {U'\u03D5', 0xED}};
    for (const auto& a : look_alikes)
        EXPECT_EQ(dos::unicode_to_cp437(a.u), a.ch) << std::hex << a.u;
    int mapped = 0;
    for (char32_t u = 0; u <= 0x10FFFF; ++u) {
        const int ch = dos::unicode_to_cp437(u);
        if (ch < 0) continue;
        ++mapped;
        ASSERT_TRUE(ch > 0 && ch < 256) << std::hex << u;
    }
    EXPECT_EQ(mapped, 255 + 6);
}

TEST(Cp437, FramesUseTheLineDrawingSet) {
    // Single and double frames alike: terminals have one set of lines.
    EXPECT_EQ(dos::cp437_line_drawing(0xDA), 'l');
    EXPECT_EQ(dos::cp437_line_drawing(0xC9), 'l');
    EXPECT_EQ(dos::cp437_line_drawing(0xBF), 'k');
    EXPECT_EQ(dos::cp437_line_drawing(0xC0), 'm');
    EXPECT_EQ(dos::cp437_line_drawing(0xBC), 'j');
    EXPECT_EQ(dos::cp437_line_drawing(0xC4), 'q');
    EXPECT_EQ(dos::cp437_line_drawing(0xCD), 'q');
    EXPECT_EQ(dos::cp437_line_drawing(0xB3), 'x');
    EXPECT_EQ(dos::cp437_line_drawing(0xC5), 'n');
    EXPECT_EQ(dos::cp437_line_drawing(0x18), '-');
    EXPECT_EQ(dos::cp437_line_drawing(0x19), '.');
    EXPECT_EQ(dos::cp437_line_drawing('A'), 0);
    EXPECT_EQ(dos::cp437_line_drawing(0x82), 0);
    EXPECT_EQ(dos::cp437_to_ascii(0x82), 'e');
    EXPECT_EQ(dos::cp437_to_ascii(0xC4), '-');
}

TEST(Cp437, Utf8Encoding) {
    std::string s;
    for (char32_t u : {U'A', U'\u00E9', U'\u2502', U'\U0001F600'}) dos::append_utf8(s, u);
    EXPECT_EQ(s, "A\xc3\xa9\xe2\x94\x82\xf0\x9f\x98\x80");
}

// Names are shown as the characters they spell: UTF-8 to the PC's bytes,
// '?' where the PC has no such character, other bytes as they are.
TEST(Cp437, NamesAsThePcsCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain.txt", "plain.txt"},
        {"r\xc3\xa9sum\xc3\xa9", "r\x82sum\x82"},   // e acute
        {"\xc3\x84rger", "\x8erger"},               // A diaeresis
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", "??.txt"}, // no such characters
        {"latin1-\xe9t\xe9", "latin1-\xe9t\xe9"},   // not UTF-8: bytes kept
        {"cut\xc3", "cut\xc3"},                     // a sequence broken off
        {"\xe0\x88\x89", "\xe0\x88\x89"},           // overlong: bytes kept
        {"\xed\xa0\x80", "\xed\xa0\x80"},           // a surrogate: bytes kept
    };
    for (const auto& k : cases) EXPECT_EQ(dos::name_to_cp437(k.first), k.second) << k.first;
}

} // namespace
