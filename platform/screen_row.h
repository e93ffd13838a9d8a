// A row of the screen written in place: a store of cells for
// basic_cell_line, so that the UTF-8 text mode's rows go onto the screen
// without a line of cells between (and puttext_cells' one cell write).
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/cell_line.h"
#include "platform/cp437.h"
#include "platform/screen.h"

namespace dos {

// Cells [left, left + width) of a screen row (1-based `row` and `left`).
// The row is marked changed, and the backend told, when the writer goes
// (a show in between would leave what is written after it unshown).
class screen_row {
  public:
    screen_row(int row, int left, int width) : row_(row), left_(left), width_(width) {}
    screen_row(const screen_row&) = delete;
    screen_row& operator=(const screen_row&) = delete;
    ~screen_row();
    int width() const { return width_; }

    void put_byte(int i, uint8_t ch, uint8_t attr) {
        cells_[i] = cell{ch, attr};
        kinds_[i] = text_cell::byte;
    }
    void put_char(int i, char32_t u, bool wide, uint8_t attr) {
        glyphs_[i] = glyph{{u}};
        const int pc = unicode_to_cp437(u);
        cells_[i] = cell{pc > 0 ? static_cast<uint8_t>(pc) : static_cast<uint8_t>('?'), attr};
        kinds_[i] = wide ? text_cell::wide : text_cell::narrow;
    }
    void put_continuation(int i, uint8_t attr) {
        glyphs_[i] = glyph{};
        cells_[i] = cell{' ', attr};
        kinds_[i] = text_cell::continuation;
    }
    void put_blanks(int from, int to, uint8_t attr) {
        std::fill(cells_ + from, cells_ + to, cell{' ', attr});
        std::fill(kinds_ + from, kinds_ + to, text_cell::byte);
    }
    void join(int i, char32_t mark);
    bool continuation_at(int i) const { return kinds_[i] == text_cell::continuation; }

    // Any cell, exactly as given (its stand-in byte set as put_char sets it).
    void put(int i, const text_cell& t);
    text_cell get(int i) const;

  private:
    int row_, left_, width_;
    cell* cells_ = &screen().cells[row_ - 1][left_ - 1];
    text_cell::kind_t* kinds_ = &screen().kinds[row_ - 1][left_ - 1];
    glyph* glyphs_ = &screen().glyphs[row_ - 1][left_ - 1];
};

} // namespace dos
