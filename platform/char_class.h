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
int utf8_length(const uint8_t* p, size_t avail, char32_t* u);

} // namespace dos
