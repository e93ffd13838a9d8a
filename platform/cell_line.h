// UTF-8 text laid out on a line of screen cells, character by character, as
// the UTF-8 text mode shows it: the page's rows, the names of this system on
// the status row and in the picker, the text typed at a prompt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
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

// The cells of a line of its own, as cell_line fills them. (A store of a
// line: put_byte, put_char, put_continuation, put_blanks, join and
// continuation_at; screen_row.h's store is a row of the screen itself.)
class cell_array {
  public:
    explicit cell_array(int width) : cells_(static_cast<size_t>(std::max(width, 2))) {}
    int width() const { return static_cast<int>(cells_.size()); }
    void put_byte(int i, uint8_t ch, uint8_t attr) { at(i) = text_cell::of_byte(ch, attr); }
    void put_char(int i, char32_t u, bool wide, uint8_t attr) {
        at(i) = text_cell::of_char(u, wide, attr);
    }
    void put_continuation(int i, uint8_t attr) { at(i) = text_cell::of_continuation(attr); }
    void put_blanks(int from, int to, uint8_t attr);
    void join(int i, char32_t mark) { at(i).join(mark); }
    bool continuation_at(int i) const {
        return cells_[static_cast<size_t>(i)].kind == text_cell::continuation;
    }

    const text_cell* cells() const { return cells_.data(); }
    text_cell* cells() { return cells_.data(); }

  private:
    text_cell& at(int i) { return cells_[static_cast<size_t>(i)]; }
    std::vector<text_cell> cells_;
};

// A line of cells filled from its first cell, in the store `cells_t`. A
// valid sequence takes the cells of its class: a wide character two (never
// beginning in the last cell), a mark none (it joins the character before
// it; on an empty line it takes a cell of its own, drawn on a blank), an
// invisible one none, a non-printing one a cell showing U+FFFD. Zero-width
// characters join even a full line.
template <class cells_t> class basic_cell_line {
  public:
    // The store is made from `args` (a cell_array: its width).
    template <class... A>
    explicit basic_cell_line(A&&... args) : cells_(std::forward<A>(args)...) {}
    void clear() { used_ = 0; }
    int width() const { return cells_.width(); }
    int used() const { return used_; }
    bool full() const { return used_ >= width(); }

    // Each returns false, and places nothing, when what it places does not go
    // on this line: it needs a cell and the line is full, or it is a wide
    // character and only the last cell is left. (Always inline: a page of
    // the UTF-8 text mode places thousands.)
    __attribute__((always_inline)) bool place(const utf8_unit& c, uint8_t attr) {
        if (c.kind == char_class::wide && !c.single()) {
            if (used_ + 2 > width()) return false;
            cells_.put_char(used_++, c.code, true, attr);
            cells_.put_continuation(used_++, attr);
            return true;
        }
        if (c.kind != char_class::narrow) return place_other(c, attr);
        if (full()) return false;
        if (c.single())
            cells_.put_byte(used_++, static_cast<uint8_t>(c.code), attr);
        else
            cells_.put_char(used_++, c.code, false, attr);
        return true;
    }
    bool place_byte(uint8_t b, uint8_t attr) { // its code page 437 character
        if (full()) return false;
        cells_.put_byte(used_++, b, attr);
        return true;
    }
    // n blank cells (a TAB's), as many of them as the line has room for.
    bool place_blanks(int n, uint8_t attr) {
        if (full()) return false;
        const int end = std::min(used_ + std::max(n, 0), width());
        cells_.put_blanks(used_, end, attr);
        used_ = end;
        return true;
    }
    // Places the characters that begin in p[at, end), each read within
    // p[0, avail), all with `attr`, until a TAB, CR or LF or a character
    // that finds no room; returns the offset of the first one not placed.
    // (The common run of a row of text: the count of cells is kept in a
    // register, which the cells' byte stores would otherwise make reload.)
    int64_t place_run(const uint8_t* p, int64_t at, int64_t end, size_t avail, uint8_t attr) {
        int used = used_;
        const int w = width();
        while (at < end) {
            const uint8_t b = p[at];
            if (b < 0x80) {
                if (b <= '\r' && (b == '\n' || b == '\t' || b == '\r')) break;
                if (used >= w) break;
                cells_.put_byte(used++, b, attr);
                ++at;
                continue;
            }
            const utf8_unit c = utf8_unit_at(p + at, avail - static_cast<size_t>(at));
            if (c.kind == char_class::narrow) {
                if (used >= w) break;
                if (c.single())
                    cells_.put_byte(used++, b, attr);
                else
                    cells_.put_char(used++, c.code, false, attr);
            } else if (c.kind == char_class::wide && !c.single()) {
                if (used + 2 > w) break;
                cells_.put_char(used++, c.code, true, attr);
                cells_.put_continuation(used++, attr);
            } else {
                used_ = used;
                const bool placed = place_other(c, attr);
                used = used_;
                if (!placed) break;
            }
            at += c.bytes;
        }
        used_ = used;
        return at;
    }
    // Blank cells to the line's end.
    void fill(uint8_t attr) {
        if (full()) return;
        cells_.put_blanks(used_, width(), attr);
        used_ = width();
    }

    // The cells of a line of its own.
    const text_cell* cells() const { return cells_.cells(); }
    text_cell* cells() { return cells_.cells(); }

  private:
    bool place_other(const utf8_unit& c, uint8_t attr); // marks, invisible, non-printing

    cells_t cells_;
    int used_ = 0;
};

// A line of `width` cells of its own (at least 2).
using cell_line = basic_cell_line<cell_array>;

// The UTF-8 text s laid out on cells, as long as it needs.
std::vector<text_cell> utf8_cells(const std::string& s, uint8_t attr);

// Cells of a laid-out text cut to at most `most` cells, keeping whole
// characters: the first ones (from_end false) or the last ones.
std::vector<text_cell> cut_cells(const std::vector<text_cell>& cells, int most, bool from_end);

} // namespace dos
