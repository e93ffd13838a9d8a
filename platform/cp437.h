// Code page 437, the PC's character set: its Unicode equivalents for drawing
// and reading, and the plain-ASCII and line-drawing stand-ins for terminals
// that cannot show Unicode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

// The Unicode character a PC shows for the byte; 0x00 is a blank, 0x01-0x1F
// and 0x7F are the PC's glyphs, not control characters.
char32_t cp437_to_unicode(uint8_t ch);
// The byte showing each Unicode character below cp437_reverse_end, or 0 for
// none (no character but the blank shows as 0x00): filled at compile time
// from the tables that cp437_to_unicode reads.
constexpr char32_t cp437_reverse_end = 0x2670; // past the last character shown
extern const std::array<uint8_t, cp437_reverse_end> cp437_reverse;
// The byte showing the Unicode character, or -1 when the PC has none.
// (Inline: every Unicode cell put on the screen asks it.)
inline int unicode_to_cp437(char32_t u) {
    const int b = u < cp437_reverse_end ? cp437_reverse[u] : 0;
    return b != 0 ? b : -1;
}
// A printable ASCII character that reads like the byte (box corners as '+').
char cp437_to_ascii(uint8_t ch);
// For line-drawing, block and arrow characters: the letter naming the
// terminal's alternate-character-set equivalent (the VT100 letters used by
// terminfo's acsc: 'q' horizontal line, 'l' upper-left corner, ...); 0 for
// the other characters.
char cp437_line_drawing(uint8_t ch);
// Appends the UTF-8 encoding of u.
void append_utf8(std::string& out, char32_t u);
// A name of this system (UTF-8) as the PC's characters: each UTF-8 character
// becomes its code page 437 byte, or '?' where the PC has none; bytes that
// are not well-formed UTF-8 (overlong forms and surrogates among them) stay
// as they are.
std::string name_to_cp437(const char* name);

} // namespace dos
