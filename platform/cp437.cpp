// The code page 437 tables: Unicode, ASCII stand-ins and line-drawing letters.
#include "platform/cp437.h"

#include <array>
#include <cstring>

#include "platform/char_class.h"

namespace dos {

namespace {

// Bytes 0x00-0x1F as the PC draws them (0x00 as a blank).
constexpr char16_t low_glyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Bytes 0x80-0xFF.
constexpr char16_t high_glyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Look-alikes that other systems type for the same PC character.
struct alias {
    char16_t u;
    uint8_t ch;
};
constexpr alias aliases[] = {{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA},
                             {0x2208, 0xEE}, {0x2205, 0xED}, {0x03D5, 0xED}};

// The other way, by code point: the byte, or 0 for none (no character but
// the blank shows as 0x00). Filled from the last choice to the first, so
// that the first of two bytes showing one character is the one kept.
constexpr std::array<uint8_t, cp437_reverse_end> make_reverse() {
    std::array<uint8_t, cp437_reverse_end> byte{};
    for (int i = static_cast<int>(sizeof aliases / sizeof aliases[0]) - 1; i >= 0; --i)
        byte[aliases[i].u] = aliases[i].ch;
    for (int i = 31; i >= 1; --i) byte[low_glyphs[i]] = static_cast<uint8_t>(i);
    for (int i = 127; i >= 0; --i) byte[high_glyphs[i]] = static_cast<uint8_t>(0x80 + i);
    byte[0x2302] = 0x7F;
    for (int c = 0x20; c < 0x7F; ++c) byte[c] = static_cast<uint8_t>(c);
    return byte;
}

const char ascii_low[] = "\x20oo****.#oo**dd*><|!PS_|^v><L-^v";
const char ascii_high[] = "CueaaaaceeeiiiAA"  // 0x80
                          "EaAooouuyOUcLYPf"  // 0x90
                          "aiounNao?--%%!<>"  // 0xA0
                          "###|++++++|+++++"  // 0xB0
                          "++++-++++++++=++"  // 0xC0
                          "+++++++++++#_||~"  // 0xD0
                          "aBGpSsutFTOd8oen"  // 0xE0
                          "=+><()/~o..vn2# "; // 0xF0

// Line-drawing letters for 0xB0-0xDF; single and double lines alike, since
// terminals have only the single set.
const char lines_b0[] = "aaaxuuukkuxkjjjk" // 0xB0
                        "mvwtqnttmlvwtqnv" // 0xC0
                        "vwwmmllnnjl0";    // 0xD0-0xDB
static_assert(sizeof ascii_low == 33 && sizeof ascii_high == 129 && sizeof lines_b0 == 45,
              "one entry per byte");

} // namespace

constexpr std::array<uint8_t, cp437_reverse_end> cp437_reverse = make_reverse();

char32_t cp437_to_unicode(uint8_t ch) {
    if (ch < 0x20) return low_glyphs[ch];
    if (ch == 0x7F) return 0x2302;
    if (ch < 0x80) return ch;
    return high_glyphs[ch - 0x80];
}

char cp437_to_ascii(uint8_t ch) {
    if (ch < 0x20) return ascii_low[ch];
    if (ch == 0x7F) return '^';
    if (ch < 0x80) return static_cast<char>(ch);
    return ascii_high[ch - 0x80];
}

char cp437_line_drawing(uint8_t ch) {
    switch (ch) {
    case 0x10:
    case 0x1A:
        return '+'; // right arrow
    case 0x11:
    case 0x1B:
        return ','; // left arrow
    case 0x18:
    case 0x1E:
        return '-'; // up arrow
    case 0x19:
    case 0x1F:
        return '.'; // down arrow
    default:
        break;
    }
    if (ch >= 0xB0 && ch <= 0xDB) return lines_b0[ch - 0xB0];
    return 0;
}

void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string name_to_cp437(const char* name) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    const std::size_t n = std::strlen(name);
    for (std::size_t i = 0; i < n;) {
        char32_t u = 0;
        // Only well-formed UTF-8: an overlong form, a surrogate or a code
        // point past U+10FFFF is bytes, as the rest of the program reads it.
        const int r = p[i] < 0x80 ? 0 : utf8_length(p + i, n - i, &u);
        if (r > 0) {
            const int ch = unicode_to_cp437(u);
            out += ch > 0 ? static_cast<char>(ch) : '?';
            i += static_cast<std::size_t>(r);
        } else {
            out += static_cast<char>(p[i++]);
        }
    }
    return out;
}

} // namespace dos
