// Laying out one row of the hexadecimal view.
#include "viewer/hex_row.h"

#include <algorithm>
#include <cstring>

namespace viewer {

namespace {
constexpr char digit[] = "0123456789abcdef";

int hex_digits(uint64_t n) {
    int d = 1;
    while (n >>= 4) ++d;
    return d;
}
} // namespace

hex_columns hex_layout(int digits, int row_bytes) {
    digits = std::max(digits, 6);
    hex_columns c;
    c.number = digits <= 7 ? 7 - digits : 0;
    if (row_bytes == 8) {
        c.first_pair = std::max(8, c.number + digits + 1);
        c.words = digits >= 8;
        const int pairs = c.words ? 4 * 5 : 8 * 3; // each word or pair and its blank
        c.second_group = c.first_pair + pairs;     // none: the group's end
        c.chars = c.first_pair + pairs;
        return c;
    }
    // Past eight digits everything after the number moves right, so that a
    // blank still parts the number from the first pair: first into the
    // blanks before the characters, then the gap of three between the two
    // groups narrows to one. Only a sixteen-digit number (past 2^60) is left
    // without the blank: the row has no column more to give.
    const int shift = std::clamp(digits - 8, 0, 7);
    c.first_pair = 9 + shift;
    const int gap_lost = std::clamp(shift - 5, 0, 2);
    c.second_group = c.first_pair + 26 - gap_lost;
    c.chars = std::max(62, c.second_group + 22 + 2);
    return c;
}

hex_columns hex_row(int64_t number, const uint8_t* bytes, int count, uint8_t* text, int row_bytes) {
    std::memset(text, ' ', hex_row_width);
    const uint64_t n = number > 0 ? static_cast<uint64_t>(number) : 0;
    const int digits = std::max(hex_digits(n), 6);
    const hex_columns c = hex_layout(digits, row_bytes);
    if (count <= 0) return c;
    for (int i = 0; i < digits; ++i) text[c.number + i] = digit[(n >> (4 * (digits - 1 - i))) & 15];
    for (int i = 0; i < count && i < row_bytes; ++i) {
        const int at = c.pair(i);
        text[at] = digit[bytes[i] >> 4];
        text[at + 1] = digit[bytes[i] & 15];
        text[c.chars + i] = bytes[i];
    }
    return c;
}

} // namespace viewer
