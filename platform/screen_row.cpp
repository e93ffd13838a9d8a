// Writing a row of the screen in place, cell by cell.
#include "platform/screen_row.h"

#include <algorithm>
#include <iterator>

#include "platform/backend.h"

namespace dos {

screen_row::~screen_row() {
    screen().row_dirty[row_ - 1] = true;
    backend::drawn();
}

void screen_row::put(int i, const text_cell& t) {
    if (t.kind == text_cell::byte) return put_byte(i, t.ch, t.attr);
    if (t.kind == text_cell::continuation)
        put_continuation(i, t.attr);
    else
        put_char(i, t.code[0], t.kind == text_cell::wide, t.attr);
    // put_char keeps only the first code point, so the whole array is copied after it, or a
    // letter's marks would be lost. A byte cell has returned by now and leaves its old glyph,
    // which painter::draw_row ignores.
    std::copy(std::begin(t.code), std::end(t.code), glyphs_[i].code);
}

text_cell screen_row::get(int i) const {
    return screen().text_at(left_ + i, row_);
}

void screen_row::join(int i, char32_t mark) {
    text_cell t = get(i);
    t.join(mark);
    put(i, t);
}

} // namespace dos
