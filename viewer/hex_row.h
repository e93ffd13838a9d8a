// One row of the hexadecimal view: the byte number of its first byte, its 16
// bytes as hexadecimal pairs in two groups of eight (8 bytes, one group, on a
// screen narrower than 80 columns), and the same bytes as characters.
#pragma once

#include <cstdint>

namespace viewer {

// A hex row's cells: whatever the page's width, its layout is this wide.
constexpr int hex_row_width = 80;

// Bytes a row on a screen `cols` wide: 16 from 80 columns, else 8, whose
// row of up to seven digits fills 40 columns.
constexpr int hex_row_bytes(int cols) {
    return cols < hex_row_width ? 8 : 16;
}

// Where the parts of a row lie: 0-based columns of an 80-column row.
struct hex_columns {
    int number;         // first digit of the byte number
    int first_pair;     // bytes 0 to 7, three columns apart
    int second_group;   // bytes 8 to 15
    int chars;          // the 16 characters
    bool words = false; // pairs two by two, a blank between the words (8-byte rows)
    // The first column of byte i's pair.
    int pair(int i) const {
        if (words) return first_pair + 5 * (i / 2) + 2 * (i % 2);
        return i < 8 ? first_pair + 3 * i : second_group + 3 * (i - 8);
    }
};

// Six digits or fewer: the number fills columns 2 to 7 (index 1 to 6), padded
// with zeros. A longer number is never cut: it grows left into column 1, then
// right into the blank of column 8; past eight digits (files of 4 GB and
// more) the pairs and the characters move right into the blanks before and
// between them, so that a blank still follows the number and all sixteen
// digits of any 64-bit number fit.
// Eight bytes a row: one group, right after the number's blank, the
// characters one blank after it. A number of eight digits or more (files of
// 256 MB and more) would push the row past 40 columns, the narrowest
// screen: the pairs then stand two by two as words ("4142 4344"), which
// keeps numbers of up to eleven digits within 40 columns.
hex_columns hex_layout(int digits, int row_bytes = 16);

// Writes the 80 characters of a row whose first byte is numbered `number`
// and which holds `count` (0 to row_bytes) bytes; a row with no byte is all
// blank.
// Byte values are the characters unchanged (0x00 stays 0x00). Returns the
// layout used, for highlighting the characters.
hex_columns hex_row(int64_t number, const uint8_t* bytes, int count,
                    uint8_t* text /* hex_row_width */, int row_bytes = 16);

} // namespace viewer
