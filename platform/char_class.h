// What a Unicode character takes on the screen, from the program's own table
// (never the user's locale), and the strict reading of UTF-8: what the UTF-8
// text mode, the key decoder and the screen's character cells agree on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// The order is that of scripts/make_char_class.py, which writes the table.
enum class char_class : uint8_t {
    invisible,   // zero width and no glyph (BOM, zero-width space, joiners): never a cell
    mark,        // zero width, joins the character before it (combining marks)
    narrow,      // one cell
    wide,        // two cells (East Asian wide characters, most emoji)
    nonprinting, // no glyph (C1 controls, unassigned code points): one cell, shown as U+FFFD
};

// Generated from glibc's wcwidth under C.UTF-8 (char_class_table.inc).
extern const uint8_t char_class_index[];
extern const uint8_t char_class_blocks[][128];

// u must be at most 0x10FFFF.
inline char_class class_of(char32_t u) {
    return static_cast<char_class>(char_class_blocks[char_class_index[u >> 7]][u & 127]);
}

// The valid UTF-8 sequence of 2 to 4 bytes at p, read within p[0, avail):
// its length, with *u its code point; 0 when p[0] does not begin one (ASCII,
// a continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or a
// sequence cut short by avail or broken off).
// (Inline: the UTF-8 text mode decodes every character of a page with it.)
inline int utf8_length(const uint8_t* p, size_t avail, char32_t* u) {
    const uint8_t lead = p[0];
    // The second byte's range rules out overlong forms (E0, F0), surrogates
    // (ED) and code points past U+10FFFF (F4).
    uint8_t low = 0x80, high = 0xBF;
    int len;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (avail < static_cast<size_t>(len) || p[1] < low || p[1] > high) return 0;
    char32_t v = lead & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = v << 6 | (p[i] & 0x3F);
    }
    *u = v;
    return len;
}

} // namespace dos
