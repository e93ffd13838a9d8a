// The status line's fields placed by rules that give way step by step as the
// numbers grow: fixed columns, pushed fields, short labels, packed fields,
// fewer labels, no name.
#include "viewer/status_layout.h"

#include <algorithm>
#include <cstring>

namespace viewer {

namespace {

// One element of the row: a label or a number, its fixed column (1-based)
// and the blanks it needs after what precedes it.
struct element {
    const char* text;
    int column;
    int gap;
};

// The steps, in the order they give way.
enum step {
    fixed_columns, // fields pushed right only as far as wide numbers need
    short_labels,  // Lines= and Size=, at their fixed columns
    packed,        // one blank between fields, the name as long as it is
    no_position_labels,
    no_labels,
    no_name,
    steps
};

constexpr int name_width = 13; // the name's field at fixed columns

// Columns used by the row at `s`, or more than `width` when it does not fit;
// writes it into out when it fits (out may be null to measure).
int place(const status_values& v, step s, char* out, int width) {
    const bool long_labels = s == fixed_columns;
    const bool position_labels = s < no_position_labels;
    const bool total_labels = s < no_labels;
    const bool keep_columns = s < packed;
    const element elements[] = {
        {s < no_name ? v.name : "", 2, 1}, // column 1 stays blank
        {position_labels ? "Byte" : "", 16, 1},
        {v.byte, 21, 1},
        {position_labels ? "Line" : "", 29, 1},
        {v.line, 34, 1},
        {total_labels ? (long_labels ? "Total Lines=" : "Lines=") : "", 40, 1},
        {v.total, 52, total_labels ? 0 : 1}, // the label ends with '='
        {total_labels ? (long_labels ? "Filelength=" : "Size=") : "", 61, 1},
        {v.length, 72, total_labels ? 0 : 1},
    };
    int end = 0; // last column used
    bool after_label = false;
    for (size_t i = 0; i < sizeof elements / sizeof elements[0]; ++i) {
        const element& e = elements[i];
        const int len = static_cast<int>(std::strlen(e.text));
        if (len == 0) continue;
        const bool is_label = i == 1 || i == 3 || i == 5 || i == 7;
        // A number keeps its fixed column only after its own label: once the
        // labels are short, it follows the label.
        const bool fixed = keep_columns && (i == 0 || is_label || long_labels);
        const int gap = after_label ? e.gap : 1;
        int column = end + 1 + gap;
        if (fixed) column = std::max(column, e.column);
        // The name's field is its full width while the columns are fixed.
        const int field = i == 0 && keep_columns ? std::max(len, name_width) : len;
        if (out && column + len - 1 <= width) std::memcpy(out + column - 1, e.text, len);
        end = column + field - 1;
        after_label = is_label;
    }
    return end;
}

} // namespace

bool status_layout(const status_values& v, char* out, int width) {
    std::memset(out, ' ', static_cast<size_t>(width));
    out[width - 1] = 0;
    for (int s = fixed_columns; s < steps; ++s) {
        if (place(v, static_cast<step>(s), nullptr, width) <= width) {
            place(v, static_cast<step>(s), out, width);
            return s < no_name;
        }
    }
    place(v, no_name, out, width); // numbers wider than the row holds: cut at the edge
    return false;
}

} // namespace viewer
