// The display-line rule of styled text in the UTF-8 text mode: the UTF-8
// rule (utf8_rule.h) plus what terminals make of two kinds of bytes. A Select
// Graphic Rendition sequence (ESC [ digits, ';' or ':' m, at most sgr_most
// bytes) sets colours and takes no cell. A character followed by BS and a
// character is overstruck, as man pages write bold (c BS c) and underline
// (_ BS c, or c BS _): the whole takes the cells of the character shown, and
// a chain of them (_ BS c BS c, bold and underlined) is one unit too. Every
// other escape or control byte stays a visible character, as in the UTF-8
// rule.
//
// A unit (a sequence, or a character with its overstrikes) belongs to the
// block of its first byte, as a UTF-8 character does: a scan that ends inside
// one reads it whole from the bytes after the run (up to styled_reach), and
// a scan that starts at a block's start first skips the bytes that end one
// (styled_carry_at, from the bytes before it alone). Whether a BS joins
// depends only on the characters on its two sides, and a sequence holds no
// byte that begins anything else, so the units are known from the bytes
// around any place. An LF is in no unit: after one the rule is in step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cell_line.h"
#include "text/utf8_rule.h"

namespace engine {

// The longest sequence taken as one (longer ones show as their bytes), and
// how far past a run a unit that begins in it may be read.
constexpr size_t sgr_most = 64;
constexpr size_t styled_reach = 80;

// The length of the Select Graphic Rendition sequence at p (read within
// p[0, avail)), or 0 where there is none.
size_t sgr_length(const uint8_t* p, size_t avail);

// One unit of styled text at its first byte.
struct styled_unit {
    int bytes = 1;                        // all of its bytes
    bool sgr = false;                     // a sequence: no cell, only its parameters
    dos::utf8_unit ch{};                  // otherwise the character shown
    int shown_at = 0;                     // the offset of the shown character's bytes in the unit
    bool bold = false, underline = false; // by overstrike
};

// The unit at p, read within p[0, avail) (avail >= 1).
styled_unit styled_unit_at(const uint8_t* p, size_t avail);

// The breaks over the units that begin in p[s->carry, n), reading a unit
// that crosses n from p[n, avail) (n + styled_reach unless the text ends
// sooner). Leaves the column and the carry past n in *s.
int64_t count_breaks_styled(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s);

// The same, until *breaks_left breaks have happened: returns where the line
// after the last wanted break begins (skip_breaks_utf8 has the rest).
size_t skip_breaks_styled(const uint8_t* p, size_t n, size_t avail, int width, utf8_state* s,
                          int64_t* breaks_left);

// How many bytes at p end a unit that begins before it: `before` bytes
// readable before p (styled_reach of them are enough), p[0, avail) after.
int styled_carry_at(const uint8_t* p, size_t before, size_t avail);

// Where the unit that holds byte `here` of b[0, n) begins.
size_t styled_unit_start(const uint8_t* b, size_t here, size_t n);

} // namespace engine
