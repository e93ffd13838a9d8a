// UTF-8 text laid out on a line of screen cells, character by character, as
// the UTF-8 text mode shows it: the page's rows, the names of this system on
// the status row and in the picker, the text typed at a prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/char_class.h"
#include "platform/console.h"

namespace dos {

// One character of UTF-8 text: a valid sequence (2 to 4 bytes), or any
// single byte (ASCII, a control byte, or a byte that is no part of a valid
// sequence), which shows as its code page 437 character.
struct utf8_unit {
    int bytes;
    char32_t code;   // the code point, or the byte
    char_class kind; // narrow for a single byte
    bool single() const { return bytes == 1; }
    bool zero_width() const { return kind == char_class::invisible || kind == char_class::mark; }
};
// The character at p, read within p[0, avail) (avail >= 1). (Defined here,
// as place's common case: a page of the UTF-8 text mode is thousands.)
inline utf8_unit utf8_unit_at(const uint8_t* p, size_t avail) {
    char32_t u = 0;
    const int len = p[0] < 0x80 ? 0 : utf8_length(p, avail, &u);
    if (len == 0) return utf8_unit{1, p[0], char_class::narrow};
    return utf8_unit{len, u, class_of(u)};
}

// A line of `width` cells filled from its first cell. A valid sequence takes
// the cells of its class: a wide character two (never beginning in the last
// cell), a mark none (it joins the character before it; on an empty line it
// takes a cell of its own, drawn on a blank), an invisible one none, a
// non-printing one a cell showing U+FFFD. Zero-width characters join even a
// full line.
class cell_line {
  public:
    explicit cell_line(int width);
    void clear() { used_ = 0; }
    int width() const { return static_cast<int>(cells_.size()); }
    int used() const { return used_; }
    bool full() const { return used_ >= width(); }

    // Each returns false, and places nothing, when what it places does not go
    // on this line: it needs a cell and the line is full, or it is a wide
    // character and only the last cell is left.
    bool place(const utf8_unit& c, uint8_t attr) {
        if (c.kind == char_class::wide && !c.single()) {
            if (used_ + 2 > width()) return false;
            cells_[static_cast<size_t>(used_++)] = text_cell::of_char(c.code, true, attr);
            cells_[static_cast<size_t>(used_++)] = text_cell::of_continuation(attr);
            return true;
        }
        if (c.kind != char_class::narrow) return place_other(c, attr);
        if (full()) return false;
        cells_[static_cast<size_t>(used_++)] =
            c.single() ? text_cell::of_byte(static_cast<uint8_t>(c.code), attr)
                       : text_cell::of_char(c.code, false, attr);
        return true;
    }
    bool place_byte(uint8_t b, uint8_t attr); // its code page 437 character
    // n blank cells (a TAB's), as many of them as the line has room for.
    bool place_blanks(int n, uint8_t attr);
    // Blank cells to the line's end.
    void fill(uint8_t attr);

    const text_cell* cells() const { return cells_.data(); }
    text_cell* cells() { return cells_.data(); }

  private:
    bool place_other(const utf8_unit& c, uint8_t attr); // marks, invisible, non-printing

    std::vector<text_cell> cells_;
    int used_ = 0;
};

// The UTF-8 text s laid out on cells, as long as it needs.
std::vector<text_cell> utf8_cells(const std::string& s, uint8_t attr);

// Cells of a laid-out text cut to at most `most` cells, keeping whole
// characters: the first ones (from_end false) or the last ones.
std::vector<text_cell> cut_cells(const std::vector<text_cell>& cells, int most, bool from_end);

} // namespace dos
