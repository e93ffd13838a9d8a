// Laying UTF-8 text out on cells: the character classes of the program's own
// table, strict decoding, marks joined to the cell before them.
#include "platform/cell_line.h"

#include "platform/screen_row.h"

#include <algorithm>

namespace dos {

namespace {
constexpr char32_t replacement = 0xFFFD;
constexpr char32_t no_break_space = 0xA0; // what a mark with nothing to join is drawn on
} // namespace

void cell_array::put_blanks(int from, int to, uint8_t attr) {
    std::fill(cells_.begin() + from, cells_.begin() + to, text_cell::of_byte(' ', attr));
}

template <class cells_t>
bool basic_cell_line<cells_t>::place_other(const utf8_unit& c, uint8_t attr) {
    if (c.single()) return place_byte(static_cast<uint8_t>(c.code), attr);
    switch (c.kind) {
    case char_class::invisible:
        return true;
    case char_class::mark: {
        if (used_ == 0) {
            cells_.put_char(0, no_break_space, false, attr);
            cells_.join(0, c.code);
            used_ = 1;
            return true;
        }
        // The right half of a wide character passes the mark to its left half.
        int k = used_ - 1;
        if (cells_.continuation_at(k) && k > 0) --k;
        cells_.join(k, c.code); // past the cell's room for marks, the mark is not shown
        return true;
    }
    case char_class::wide:
        if (used_ + 2 > width()) return false;
        cells_.put_char(used_++, c.code, true, attr);
        cells_.put_continuation(used_++, attr);
        return true;
    case char_class::nonprinting:
        if (full()) return false;
        cells_.put_char(used_++, replacement, false, attr);
        return true;
    case char_class::narrow:
        break;
    }
    if (full()) return false;
    cells_.put_char(used_++, c.code, false, attr);
    return true;
}

template bool basic_cell_line<cell_array>::place_other(const utf8_unit&, uint8_t);
template bool basic_cell_line<screen_row>::place_other(const utf8_unit&, uint8_t);

std::vector<text_cell> utf8_cells(const std::string& s, uint8_t attr) {
    cell_line line(static_cast<int>(2 * s.size() + 2));
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t i = 0; i < s.size();) {
        const utf8_unit c = utf8_unit_at(p + i, s.size() - i);
        line.place(c, attr);
        i += static_cast<size_t>(c.bytes);
    }
    return std::vector<text_cell>(line.cells(), line.cells() + line.used());
}

std::vector<text_cell> cut_cells(const std::vector<text_cell>& cells, int most, bool from_end) {
    const size_t n = std::min(cells.size(), static_cast<size_t>(std::max(most, 0)));
    if (!from_end) {
        size_t end = n;
        // A wide character whose right half would be cut off goes whole.
        if (end > 0 && end < cells.size() && cells[end].kind == text_cell::continuation) --end;
        return std::vector<text_cell>(cells.begin(), cells.begin() + static_cast<long>(end));
    }
    size_t first = cells.size() - n;
    if (first < cells.size() && cells[first].kind == text_cell::continuation) ++first;
    return std::vector<text_cell>(cells.begin() + static_cast<long>(first), cells.end());
}

} // namespace dos
