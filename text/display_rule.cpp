// The parts of the display rule that are more than a call of one scan: the
// line of a character a scan stops at, the start of a character, and the
// test of a row that is plain ASCII.
#include "text/display_rule.h"

#include <cstring>

namespace engine {

int display_rule::line_shift_at(const uint8_t* p, size_t avail, int column, int width) const {
    if (!utf8_) return 0;
    dos::utf8_unit c = dos::utf8_unit_at(p, avail);
    if (styled_) {
        const styled_unit u = styled_unit_at(p, avail);
        if (u.sgr) return column == width ? -1 : 0; // it joins a full row, as a mark
        c = u.ch;
    }
    if (c.single()) return 0;
    if (c.kind == dos::char_class::wide && column == width - 1) return 1;
    if (c.zero_width() && column == width) return -1;
    return 0;
}

size_t display_rule::char_start_in(const uint8_t* b, size_t here, size_t n) const {
    if (!utf8_) return here;
    if (styled_) return styled_unit_start(b, here, n);
    for (size_t k = 1; k <= here; ++k) {
        const uint8_t lead = b[here - k];
        if ((lead & 0xC0) == 0x80) continue; // a continuation byte: its lead is further back
        char32_t u;
        const int len = dos::utf8_length(b + here - k, n - (here - k), &u);
        return len > static_cast<int>(k) ? here - k : here;
    }
    return here;
}

bool display_rule::ascii_row(const uint8_t* p, int64_t left, bool at_end, int cells, bool styled) {
    int64_t need = cells + 1;
    if (left < need) {
        if (!at_end) return false;
        need = left < 0 ? 0 : left;
    }
    // Eight bytes at a time: a byte from 0x80 up, or a CR (a zero byte of
    // the word xor CRs: its borrow reaches the top bit only there); styled,
    // an ESC or a BS too.
    constexpr uint64_t ones = 0x0101010101010101u, tops = 0x8080808080808080u;
    const uint64_t other = styled ? 0x1B : '\r', third = styled ? 0x08 : '\r';
    uint64_t found = 0;
    int64_t i = 0;
    for (; i + 8 <= need && (found & tops) == 0; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t x = w ^ (ones * '\r'), y = w ^ (ones * other), z = w ^ (ones * third);
        found |= w | ((x - ones) & ~x) | ((y - ones) & ~y) | ((z - ones) & ~z);
    }
    if ((found & tops) != 0) return false;
    for (; i < need; ++i) found |= p[i] == '\r' || p[i] == other || p[i] == third ? tops : p[i];
    return (found & tops) == 0;
}

} // namespace engine
