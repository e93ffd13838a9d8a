// The display-line rule of the UTF-8 text mode, over runs of bytes. A valid
// UTF-8 sequence is one character taking the cells of its class: a wide one
// takes two, and when only the row's last cell is left it goes to the next
// row (the line breaks before it); a mark joins the character before it and
// takes no cell, but at a line's start (after an LF or at the file's start),
// where there is nothing to join, it takes one of its own, shown on a blank;
// an invisible one never takes a cell; a nonprinting one (a C1 control, an
// unassigned code point) takes one, shown as U+FFFD. Every byte that is no
// part of a valid sequence (stray, truncated, overlong, a surrogate, past
// U+10FFFF) takes one cell, its code page 437 glyph, as do the control bytes;
// LF, CR and TAB keep the default rule's meaning. Rows wrap at the width.
//
// The column runs from 0 to the width: `width` means that the row before has
// just been filled. The line has broken (a full row breaks at once, as in the
// default rule), but zero-width characters that come next still join that
// row's last character; whatever else comes begins the new row at column 0.
//
// A character belongs to the block of its first byte: the line index's entry
// at a block's end counts a character that begins in the block and ends in
// the next, and a scan that starts at a block's start with that entry first
// skips the bytes that end such a character (utf8_carry_at finds them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/char_class.h"
#include "text/scan_isa.h"

namespace engine {

// One character of the text, from its first byte.
struct utf8_char {
    int bytes;            // 2 to 4 for a valid sequence; 1 for any single byte
    char32_t code;        // the sequence's code point, or the byte
    dos::char_class kind; // of the code point; narrow for a single byte
};

// The character at p, read within p[0, avail) (avail >= 1): a sequence that
// avail cuts short counts as single bytes, so avail must reach 3 bytes past
// p unless the text ends sooner.
utf8_char utf8_char_at(const uint8_t* p, size_t avail);

// The cells a character other than LF, CR and TAB takes at `column` (a wide
// one in the row's last cell takes the next row's first two).
inline int utf8_cells(dos::char_class kind, int column) {
    switch (kind) {
    case dos::char_class::invisible:
        return 0;
    case dos::char_class::mark:
        return column == 0 ? 1 : 0;
    case dos::char_class::wide:
        return 2;
    default:
        return 1;
    }
}

// Where a scan stands between two runs: the column, and how many bytes at the
// start of the next run end the character the last run took whole.
struct utf8_state {
    int column = 0;
    int carry = 0;
};

// The rule over the characters that begin in p[s->carry, n), for a width of
// at least 2. A character that begins before n and ends after it is read
// from p[n, avail): avail must be n + 3 or more unless the text ends there.
// Returns the line breaks; leaves in *s the column reached and the bytes
// past n the last character took.
int64_t count_breaks_utf8(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s);

// The same, character by character, until *breaks_left breaks have happened
// or the characters that begin before n are used up. Returns where it
// stopped: where the line after the last wanted break begins (after the
// character that filled a row and the zero-width characters that join it,
// after an LF, or at a wide character that broke the line ahead of itself;
// possibly past n), or else after the last character taken. *s and
// *breaks_left are updated (s->carry: the bytes past n consumed).
size_t skip_breaks_utf8(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s,
                        int64_t* breaks_left);

// How many bytes at p end a valid sequence that begins before it, looking at
// most 3 bytes back within the `before` bytes readable there, and reading
// within p[0, avail) after.
int utf8_carry_at(const uint8_t* p, size_t before, size_t avail);

// The same two scans with the chunk kernels of one instruction set (for tests
// and benchmarks); the two above use the best one this processor runs.
int64_t count_breaks_utf8_isa(scan_isa isa, const uint8_t* p, size_t n, size_t avail, int width,
                              utf8_state* s);
size_t skip_breaks_utf8_isa(scan_isa isa, const uint8_t* p, size_t n, size_t avail, int width,
                            utf8_state* s, int64_t* breaks_left);

// What the chunk kernels (utf8_chunks.h) share with the scans here.

// Character by character over the characters that begin in p[from, end),
// reading within p[0, avail); adds the breaks to *breaks and returns where
// the next character begins.
size_t utf8_count_plain(const uint8_t* p, size_t from, size_t end, size_t avail, int width,
                        int* column, int64_t* breaks);
// skip_breaks_utf8 the same way over the characters from p[from] on that
// begin before n: returns where it stopped (possibly past n).
size_t utf8_skip_plain(const uint8_t* p, size_t from, size_t n, size_t avail, int width,
                       int* column, int64_t* breaks_left);

// The cells of every code point below U+20000 (the planes of nearly all
// text and emoji) by its class, two bits each, four to a byte from the
// lowest bits: 0 invisible, 1 one cell, 2 two cells, 3 a mark. Filled from
// the class table by the first count or skip (the functions above): one
// look-up for the characters the kernels' masks leave.
constexpr int utf8_invisible = 0, utf8_mark = 3;
constexpr char32_t utf8_cell_table_end = 0x20000;
extern uint8_t utf8_cell_table[utf8_cell_table_end / 4];

// For E3 followed by 80-83 (U+3000-U+30FF: CJK symbols and punctuation,
// kana): 8 bytes a block, bit b3 & 63 set for the code points that do not
// take two cells. Filled with utf8_cell_table. (E3 followed by 90-BF is all
// wide: a unit test holds it.)
extern uint8_t utf8_e3_bitmaps[32];

// For D6-D9 (U+0580-U+067F: Hebrew, Arabic) followed by a second byte, at
// bit second & 7 of byte (first & 3) * 8 + (second & 63) / 8: in [0] the
// code points that do not take one cell, in [1] the marks. Filled with
// utf8_cell_table.
extern uint8_t utf8_two_bitmaps[2][32];

// The same entries laid out for table look-ups in vector registers (filled
// with utf8_cell_table). utf8_lead_entries[first & 63], for a first byte of
// 2 or 3 bytes, is the entry of all its sequences with utf8_settled when
// they share one, utf8_by_pair for E2, E3 and EF, else 0 (looked up); and
// any first byte of 3 bytes has utf8_three, of 4 (F0-F4) utf8_four.
// utf8_pair_entries[first: 0 E2, 1 E3, 2 EF][second & 63] is the same by the
// first two bytes, or a slot with utf8_slotted (the slot in the low five
// bits): pairs whose code points differ (punctuation beside invisible ones,
// kana beside combining marks, full-width forms beside unassigned ones)
// while slots are left. utf8_emoji_blocks[third & 63] is the same for F0 9F
// and a third byte (U+1F000-U+1FFFF: emoji, symbols), with slots of its own.
constexpr uint8_t utf8_settled = 0x40, utf8_by_pair = 0x80, utf8_slotted = 0x20;
constexpr uint8_t utf8_three = 0x04, utf8_four = 0x08;
constexpr int utf8_slot_count = 32;
extern uint8_t utf8_lead_entries[64];
extern uint8_t utf8_pair_entries[3][64];
extern uint8_t utf8_emoji_blocks[64];
// Bit planes: bit 0 of the entries in [0], bit 1 in [1], the entry of n at
// bit n & 7 of byte n >> 3. utf8_slot_planes: slot s's code points at n =
// s * 64 + (last byte & 63), utf8_emoji_planes the same for the emoji
// blocks' slots; utf8_two_planes: every code point of 2 bytes (below
// U+0800) at n = code point, so that no script of 2-byte characters (Hebrew
// and Arabic with their points, Syriac, Thaana, ...) needs a look-up.
extern uint8_t utf8_slot_planes[2][256];
extern uint8_t utf8_emoji_planes[2][256];
extern uint8_t utf8_two_planes[2][256];

// First bytes whose every sequence takes the same cells (a unit test holds
// them against the table): Latin, IPA, Greek, Cyrillic, Armenian, N'Ko's
// neighbours, private use; CJK ideographs, Yi, Hangul.
struct utf8_uniform_lead {
    uint8_t lead, cells;
};
constexpr utf8_uniform_lead utf8_uniform_leads[] = {
    {0xC2, 1}, {0xC3, 1}, {0xC4, 1}, {0xC5, 1}, {0xC6, 1}, {0xC7, 1}, {0xC8, 1},
    {0xC9, 1}, {0xCA, 1}, {0xCB, 1}, {0xCE, 1}, {0xCF, 1}, {0xD0, 1}, {0xD1, 1},
    {0xD3, 1}, {0xD4, 1}, {0xD5, 1}, {0xDA, 1}, {0xEE, 1}, {0xE4, 2}, {0xE5, 2},
    {0xE6, 2}, {0xE7, 2}, {0xE8, 2}, {0xE9, 2}, {0xEB, 2}, {0xEC, 2},
};

} // namespace engine
