// The pages the viewer should show, computed from a file's bytes alone: the
// text page from a top display line (the display-line rule written out
// plainly) and the hex page from a first byte number. Shared by the scrolling,
// hex and walk tests.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/mem/mem_platform.h"
#include "showstrm_probe.h"

namespace page_model {

// The 80 characters of a hex row beginning at byte number `first` (from 1),
// laid out column by column: label in 2-7, pairs from 10 and 36, characters
// from 63; a row that begins past the end is blank. Numbers up to 6 digits.
inline std::string hex_row(const std::string& bytes, int64_t first) {
    std::string row(80, ' ');
    const int64_t length = static_cast<int64_t>(bytes.size());
    if (first > length) return row;
    char label[16];
    std::snprintf(label, sizeof label, "%06llx", static_cast<unsigned long long>(first));
    row.replace(1, 6, label);
    for (int i = 0; i < 16 && first + i <= length; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[first - 1 + i]);
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        row.replace(9 + 3 * i + (i >= 8 ? 2 : 0), 2, pair);
        row[62 + i] = static_cast<char>(b);
    }
    return row;
}

// The text page whose top row is display line `top` (from 1), row by row.
// A top line that begins past the last byte begins with the last byte, as a
// page that would begin past the end does.
inline std::vector<std::string>
text_page(const std::string& bytes, const std::vector<display_line>& lines, int64_t top, int rows) {
    std::vector<std::string> page;
    for (int r = 0; r < rows; ++r) {
        size_t i = static_cast<size_t>(top - 1 + r);
        if (i >= lines.size()) {
            page.push_back(std::string(80, ' '));
        } else if (r == 0 && lines[i].first >= bytes.size() && !bytes.empty()) {
            display_line last{bytes.size() - 1, bytes.size()};
            page.push_back(bytes.back() == '\n' ? std::string(80, ' ')
                                                : reference_row(bytes, last));
        } else {
            page.push_back(reference_row(bytes, lines[i]));
        }
    }
    return page;
}

// The byte number where a text page with top line `top` begins.
inline int64_t text_top_byte(const std::string& bytes, const std::vector<display_line>& lines,
                             int64_t top) {
    int64_t first = static_cast<int64_t>(lines[top - 1].first) + 1;
    return bytes.empty() ? 1 : std::min<int64_t>(first, static_cast<int64_t>(bytes.size()));
}

// The display line that holds byte number b.
inline int64_t line_of_byte(const std::vector<display_line>& lines, int64_t b) {
    auto it = std::upper_bound(lines.begin(), lines.end(), static_cast<size_t>(b - 1),
                               [](size_t at, const display_line& l) { return at < l.first; });
    return it - lines.begin();
}

// Lines of the letters a, b, c ... of every length below `longest`, each
// ended by LF, up to at least `size` bytes.
inline std::string growing_lines(size_t size, int longest) {
    std::string bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += std::string(i % longest, static_cast<char>('a' + i % 26)) + "\n";
    return bytes;
}

// A cell no drawing puts there: whether a move redrew the page or did nothing.
inline void scribble() {
    uint8_t cell[2] = {'#', 0x4F};
    dos::puttext(1, 3, 1, 3, cell);
}
inline bool redrawn() {
    return memplat::char_at(1, 3) != '#';
}

// The status line's Byte and Line fields.
inline std::string status_field(int column) {
    std::string s = memplat::row_text(2).substr(static_cast<size_t>(column - 1));
    return s.substr(0, s.find(' '));
}
inline std::string shown_byte() {
    return status_field(21);
}
inline std::string shown_line() {
    return status_field(34);
}
inline bool shows_end_of_file() {
    return memplat::row_text(1).substr(67, 13) == "END OF FILE  ";
}

} // namespace page_model
